"""Every public callable of the module, called as a careless or hostile caller would call
it: with None, the wrong types, huge and negative ints, NaN and infinities, text that is
no UTF-8, odd buffers and strange containers, one call at a time and from several threads
at once. Each call returns, or raises one of ACCEPTED; anything else fails the test, and
so does a crash of the interpreter, naming the call that was running.

The callables come from the module itself at run time (vemtari.__all__, and every method,
static method and property of each class it exports), so a new name is covered without
editing this file. The calls run in a child interpreter that logs each call before making
it: when the child dies, the calls it had started and not finished are the report.

Run alone, this file is that child: python3 test_adversarial.py each|threads|crash LOG."""

import array
import copy
import ctypes
import decimal
import enum
import operator
import os
import pathlib
import pickle
import re
import subprocess
import sys
import threading
import time
import warnings
from concurrent.futures import ThreadPoolExecutor
from decimal import Decimal
from fractions import Fraction

import pytest
from hypothesis import HealthCheck, given, settings
from hypothesis import strategies as st

import vemtari


class ArgumentFault(Exception):
    """Raised by the hostile arguments' own methods, and so passed on by the module."""


# What a call may raise besides returning:
#  - TypeError and ValueError, with their subclasses: the module's TimecodeError,
#    ConvertError, ModeError, FrameRateError and ContractError, and UnicodeError;
#  - KeyError: TimecodeFormat.find's answer for a name that is no format;
#  - OverflowError and ZeroDivisionError: Python's own arithmetic on an argument
#    (an int too large for a C integer, Fraction("1/0")), which a caller's code meets too;
#  - AssertionWarning and ConvertWarning: the child turns the module's warnings into errors;
#  - ArgumentFault, and decimal's InvalidOperation (hash() of Decimal("sNaN")): an
#    argument's own exception, passed on.
ACCEPTED = (TypeError, ValueError, KeyError, OverflowError, ZeroDivisionError, vemtari.AssertionWarning,
            vemtari.ConvertWarning, ArgumentFault, decimal.InvalidOperation)
# What a call of one name may raise besides: probe opens the paths it is given, and one that
# does not open raises its OSError, as open() does.
ACCEPTED_BY_NAME = {"probe": (OSError,)}
# What repr() of a returned value may raise: only what the warning filters ask for.
ACCEPTED_FROM_REPR = (vemtari.AssertionWarning, vemtari.ConvertWarning)

# Hypothesis's own work is most of the time an example takes: each makes several calls.
EXAMPLES_PER_NAME = 10
CALLS_PER_EXAMPLE = 5
THREADS = 4
THREADED_EXAMPLES = 150
CALLS_PER_THREAD = 8


# ---------------------------------------------------------------------------------------
# The callables

def public_callables():
    """(name, callable) of every public function and class of the module, and of each
    class's methods (unbound: the first argument is self), static methods and property
    getters. Exception and enumeration classes are Python's own beyond their construction."""
    found = []
    for name in sorted(vemtari.__all__):
        value = getattr(vemtari, name)
        if isinstance(value, type):
            found.append((name, value))
            if issubclass(value, (BaseException, enum.Enum)):
                continue
            for attribute, raw in vars(value).items():
                label = f"{name}.{attribute}"
                if isinstance(raw, property):
                    found += [(f"{label}.{part}", accessor) for part, accessor in
                              (("fget", raw.fget), ("fset", raw.fset), ("fdel", raw.fdel)) if accessor]
                elif isinstance(raw, (staticmethod, classmethod)):
                    found.append((label, getattr(value, attribute)))
                elif callable(raw) and not isinstance(raw, (type, value)):
                    found.append((label, raw))
        elif callable(value):
            found.append((name, value))
    return found


def parameter_names(function):
    """The parameter names in a compiled function's signature lines (its docstring)."""
    names = set()
    for line in (getattr(function, "__doc__", None) or "").splitlines():
        match = re.match(r"(?:\d+\. )?\w*\((.*)\) ->", line)
        if match:
            names.update(re.findall(r"(?:^|,\s*)\*?(\w+):", match.group(1)))
    return sorted(names - {"self", "arg0"})


# ---------------------------------------------------------------------------------------
# The arguments

class Raising:
    """Every conversion it is asked for raises."""

    def _fault(self, *args):
        raise ArgumentFault("asked for a conversion")

    __index__ = __int__ = __float__ = __bool__ = __len__ = __iter__ = __getitem__ = __str__ = __bytes__ = _fault
    __fspath__ = __hash__ = __eq__ = __lt__ = __call__ = get = _fault

    def __repr__(self):
        return "Raising()"


class HugeIndex:
    def __index__(self):
        return 2**100

    def __repr__(self):
        return "HugeIndex()"


class LyingSequence:
    """Says it holds ten texts and has three."""

    def __len__(self):
        return 10

    def __getitem__(self, index):
        if index < 3:
            return "00:00:00:00"
        raise IndexError(index)

    def __repr__(self):
        return "LyingSequence()"


class Text(str):
    def __str__(self):
        raise ArgumentFault("str() of a str")


class Int(int):
    pass


def _localizer(key):
    raise ArgumentFault(key)


def _ctypes_buffers():
    big_endian = (ctypes.c_int64.__ctype_be__ * 3)(1, 2, 3)
    doubles = (ctypes.c_double * 2)(1.5, float("nan"))

    class Pair(ctypes.Structure):
        _fields_ = [("a", ctypes.c_int32), ("b", ctypes.c_int8)]

    return [big_endian, doubles, (Pair * 2)(), (ctypes.c_int64 * 0)()]


WEIRD = [
    None, True, False, 0, 1, -1, 2, 23, 24, 25, 30, 100, 101, 102, 109, 999, 2**31 - 1, -2**31, 2**31, 2**32 - 1,
    2**32, 2**53 + 1, 2**63 - 1, -2**63, 2**63, -2**63 - 1, 2**64 - 1, 2**64, 2**100, -2**100, Int(7), HugeIndex(),
    0.0, -0.0, 0.5, -1.5, 25.0, 29.97, 1e-320, 1e308, -1e308, float("nan"), float("inf"), float("-inf"),
    1 + 1j, Decimal("NaN"), Decimal("sNaN"), Decimal("1.5"),
    Fraction(0), Fraction(1, 3), Fraction(30000, 1001), Fraction(-(2**70), 3), Fraction(2**63), Fraction(1, 2**64),
    "", " ", "0", "-1", "25", "29.97", "29.97df", "23.976", "30000/1001", "1/0", "nan", "inf", "frames", "frames@25",
    "frames@0", "feet35@24", "samples@48000", "ms", "seconds", "ticks", "s12m:29.97df", "bgra", "@abc",
    "00:00:00:00", "00;01;00;02", "-01:00:00:00", "99:99:99:99", "00:00:00:00:00:00", "23:59:59:29",
    "\ud800", "\udcff\udcfe", "é", "日本", "\x00", "00:00\x0000:00", "0" * 5000, Text("25"),
    b"", b"\xff\xfe\xfd", b"\xc3\x28", b"00:00:00:00\n00:00:00:01\r\n", b"\x00" * 8, bytearray(b"\x80abc"),
    memoryview(array.array("d", [1.5, float("nan")])), memoryview(b"x").cast("B", shape=[]),
    memoryview(array.array("q", range(8)))[::2], memoryview(b"\x00" * 16).cast("q").toreadonly(),
    array.array("q", [0, 1, -1, 2**63 - 1, -2**63]), array.array("Q", [2**64 - 1]), array.array("b", [-128, 127]),
    array.array("f", [float("inf")]), array.array("q"), array.array("u", "25"), *_ctypes_buffers(),
    [], (), {}, set(), frozenset(), [None], ["00:00:00:00", 1], [1, 2**70], [float("nan")], (1, 2), (1, 2, 3, 4),
    (2**40, 1), (-1, -1, -1, -1), (None, None), ["\ud800"], [b"00:00:00:00"], list(range(2000)),
    {"$$$/vemtari/TimeDisplay/25": 1}, {"a": "b"}, LyingSequence(), Raising(), object(), _localizer, str, int,
    vemtari, enum.Enum, ...,
]


def module_values():
    """Values of the module's own types: each class's constants, the members of its
    enumerations, what its functions of no argument give, and some odd ones."""
    values = []
    for name in sorted(vemtari.__all__):
        value = getattr(vemtari, name)
        if isinstance(value, enum.EnumMeta):
            values += list(value)
        elif isinstance(value, type) and not issubclass(value, BaseException):
            values += [v for v in vars(value).values() if isinstance(v, value)]
        elif callable(value) and not isinstance(value, type) and name != "set_localizer":
            try:
                made = value()
            except ACCEPTED:
                continue
            values += list(made) if isinstance(made, (tuple, list)) else [made]
    odd = [
        lambda: vemtari.FrameRate.from_ticks_per_frame(0), lambda: vemtari.FrameRate.from_ticks_per_frame(-1),
        lambda: vemtari.FrameRate.from_ticks_per_frame(1), lambda: vemtari.FrameRate.from_ticks_per_frame(3),
        lambda: vemtari.TickTime.from_ticks(-1), lambda: vemtari.PixelAspectRatio(0, 0),
        lambda: vemtari.PixelAspectRatio(7, 0), lambda: vemtari.PixelAspectRatio(0, 5),
        lambda: vemtari.PixelFormatProperties.from_word(2**32 - 1), lambda: vemtari.TimecodeLabel(0, 0, 0, 0),
        lambda: vemtari.TimecodeLabel(2**64 - 1, 2**32 - 1, 2**32 - 1, 2**64 - 1, True),
        lambda: vemtari.TimecodeReadResult(vemtari.TickTime.MIN, -2**63, 2**32 - 1),
        lambda: vemtari.TimecodeFormat.find("frames").at_rate(vemtari.FrameRate.from_ticks_per_frame(-1)),
        lambda: vemtari.TimecodeFormat.find("samples").at_rate(vemtari.FrameRate.from_ticks_per_frame(1)),
        lambda: vemtari.TimecodeFormat.find("feet35").at_rate(vemtari.FrameRate.VIDEO_NTSC),
        lambda: vemtari.TimecodeFormat.for_rate(vemtari.FrameRate.from_ticks_per_frame(254016000000 // 1000),
                                                linear=True),
        lambda: vemtari.TimeRange(vemtari.TickTime.MIN, vemtari.TickTime.from_ticks(2**63 - 1)),
        lambda: vemtari.TimeRange.from_frames(-1, 3, vemtari.FrameRate.from_ticks_per_frame(1)),
        lambda: vemtari.TimeRangeSet([vemtari.TimeRange(vemtari.TickTime.MIN, vemtari.TickTime.from_ticks(1))]),
    ]
    for make in odd:
        try:
            values.append(make())
        except (AttributeError, *ACCEPTED):  # a name renamed or gone: the others still serve
            pass
    return values


# A list and a buffer that the threaded run changes while the calls read them.
SHARED_LIST = ["00:00:00:00", "00:00:00:01"] * 100
SHARED_BYTES = bytearray(b"00:00:00:00\n" * 100)


# ---------------------------------------------------------------------------------------
# The child: making the calls

class Child:
    def __init__(self, log_path):
        self.log = os.open(log_path, os.O_WRONLY | os.O_CREAT | os.O_APPEND, 0o644)
        self.unraisable = []
        sys.unraisablehook = lambda report: self.unraisable.append(
            (threading.get_ident(), f"{type(report.exc_value).__name__}: {report.exc_value}"))

    def write(self, line):
        os.write(self.log, (line.replace("\n", "\\n") + "\n").encode("utf-8", "backslashreplace"))

    def call(self, name, function, args, kwargs):
        """Makes one call; None when it behaved, else what went wrong."""
        text = describe(name, args, kwargs)
        ident = threading.get_ident()
        self.write(f"{ident} > {text}")
        fault = None
        try:
            result = function(*args, **kwargs)
        except ACCEPTED + ACCEPTED_BY_NAME.get(name, ()):
            result = None
        except BaseException as error:  # anything else is what this test looks for
            fault = f"{text} raised {type(error).__module__}.{type(error).__qualname__}: {error}"
        else:
            try:
                repr(result)
            except ACCEPTED_FROM_REPR:
                pass
            except BaseException as error:
                fault = f"repr() of what {text} returned raised {type(error).__qualname__}: {error}"
        self.write(f"{ident} <")
        mine = [message for thread, message in self.unraisable if thread == ident]
        if mine:
            self.unraisable[:] = [entry for entry in self.unraisable if entry[0] != ident]
            fault = fault or f"{text} left an error no call raised: {mine[0]}"
        if vemtari.get_localizer() is not None and threading.current_thread() is threading.main_thread():
            vemtari.set_localizer(None)
        return fault


def describe(name, args, kwargs):
    def shown(value):
        try:
            text = repr(value)
        except BaseException:  # shown by its type instead
            text = f"<{type(value).__name__} whose repr raises>"
        return text if len(text) <= 160 else text[:150] + f"...<{len(text)} chars>"

    parts = [shown(a) for a in args] + [f"{k}={shown(v)}" for k, v in kwargs.items()]
    return f"{name}({', '.join(parts)})"


class Draws:
    """The hypothesis strategies of the calls' arguments, made once: arguments from the
    pools above or hypothesis's own, alone or in lists and tuples."""

    def __init__(self):
        self.values = module_values()
        self.pool = WEIRD + self.values + [SHARED_LIST, SHARED_BYTES]
        leaf = st.one_of(st.sampled_from(self.pool), st.integers(), st.floats(), st.text(max_size=20),
                         st.binary(max_size=20))
        self.argument = st.one_of(leaf, st.lists(leaf, max_size=4), st.tuples(leaf, leaf),
                                  st.tuples(leaf, leaf, leaf, leaf))
        self.rest = st.lists(self.argument, max_size=4)
        self.count = st.integers(0, 5)  # how many of first and rest are passed
        self.any_first = st.one_of(st.sampled_from(self.values), self.argument)
        self._firsts = {}
        self._keywords = {}

    def own(self, name):
        """The values of the class whose callable name is (none for a function)."""
        owner = getattr(vemtari, name.split(".")[0], None)
        if "." not in name or not isinstance(owner, type):
            return []
        return [v for v in self.pool if type(v) is owner]

    def first(self, name):
        """The first argument of name: for a class's callable, half the time one of its
        values (self, for a method)."""
        key = name.split(".")[0] if "." in name else ""
        if key not in self._firsts:
            own = self.own(name)
            self._firsts[key] = st.one_of(st.sampled_from(own), self.argument) if own else self.argument
        return self._firsts[key]

    def keywords(self, function):
        """Up to two of the function's own keyword arguments."""
        names = tuple(parameter_names(function))
        if names not in self._keywords:
            self._keywords[names] = (st.dictionaries(st.sampled_from(names), self.argument, max_size=2) if names
                                     else st.just({}))
        return self._keywords[names]


def made_only_by_its_class(cls):
    """Raises unless cls.__new__(cls), an instance with no value in it, is refused."""
    try:
        cls.__new__(cls)
    except TypeError:
        return
    raise AssertionError(f"{cls.__name__}.__new__ made an instance without its value")


def pickles_back(value, protocol):
    """Raises unless value pickles back to an equal value of its type (a TypeError says
    the class does not pickle)."""
    back = pickle.loads(pickle.dumps(value, protocol))
    if type(back) is not type(value) or back != value:
        raise AssertionError(f"pickled at protocol {protocol}, {value!r} came back as {back!r}")


def value_protocol_faults(child, values):
    """Python's object protocols on each value of the module's classes: no bare __new__,
    pickling at every protocol (back to an equal value, or TypeError), __reduce__ and
    __reduce_ex__ themselves, copying, hashing, equality, str."""
    compiled = {type(v) for v in values if type(v).__module__ == "vemtari" and type(type(v)) is not enum.EnumMeta
                and not isinstance(v, BaseException)}
    # Every compiled class of the module, whether or not the pool holds one of its values.
    classes = compiled | {c for c in vars(vemtari).values() if isinstance(c, type) and type(c) is type(vemtari.TickTime)}
    checks = [(f"{cls.__name__}.__new__ alone", made_only_by_its_class, [cls]) for cls in sorted(classes, key=str)]
    for value in (v for v in values if type(v) in compiled):
        checks += [(f"pickling at protocol {p}", pickles_back, [value, p]) for p in range(pickle.HIGHEST_PROTOCOL + 1)]
        checks += [(f"{type(value).__name__}.__reduce_ex__", type(value).__reduce_ex__, [value, p]) for p in range(6)]
        checks += [(f"{type(value).__name__}.__reduce__", type(value).__reduce__, [value]),
                   ("copy.copy", copy.copy, [value]), ("copy.deepcopy", copy.deepcopy, [value]),
                   ("hash", hash, [value]), ("operator.eq", operator.eq, [value, value]), ("str", str, [value])]
    return list(filter(None, (child.call(name, function, args, {}) for name, function, args in checks)))


def run_each(child):
    """The object protocols of the module's values, then every callable on its own,
    EXAMPLES_PER_NAME x CALLS_PER_EXAMPLE arbitrary calls each."""
    draws = Draws()
    faults = value_protocol_faults(child, draws.values)
    for name, function in public_callables():
        # First the plain calls: no argument, four Nones, each odd value alone, each after
        # one of the class's own values for a class's callable (self, for a method), and
        # that value twice; then hypothesis's.
        own = draws.own(name)[:1]
        fixed = [[], [None] * 4, *([v] for v in WEIRD), *([*own, v] for v in WEIRD if own), own * 2]
        fault = next(filter(None, (child.call(name, function, args, {}) for args in fixed)), None)
        if fault:
            faults.append(fault)
            continue

        @settings(max_examples=EXAMPLES_PER_NAME, deadline=None, database=None,
                  suppress_health_check=list(HealthCheck), report_multiple_bugs=False)
        @given(st.lists(st.tuples(draws.first(name), draws.rest, draws.count, draws.keywords(function)),
                        min_size=CALLS_PER_EXAMPLE, max_size=CALLS_PER_EXAMPLE))
        def check(calls):
            for first, rest, count, keywords in calls:
                fault = child.call(name, function, [first, *rest][:count], keywords)
                assert fault is None, fault

        try:
            check()
        except Exception as error:  # the fault itself, or hypothesis saying it would not repeat
            faults.append(str(error).splitlines()[0] if str(error) else f"{name}: {type(error).__name__}")
    return faults


def run_threads(child):
    """Calls of every callable from THREADS threads at once, while another thread changes
    a list and a buffer that the calls are given."""
    sys.setswitchinterval(1e-6)  # switch threads as often as the interpreter can
    draws = Draws()
    targets = public_callables()
    calls = st.tuples(st.integers(0, len(targets) - 1), draws.any_first, draws.rest, draws.count)
    stop = threading.Event()

    def change_shared():
        while not stop.is_set():
            SHARED_LIST.append("00:00:00:02")
            del SHARED_LIST[:50]
            SHARED_LIST.extend(["x", 2**70, None] * 10)
            del SHARED_LIST[-30:]
            try:  # refused while a call reads the buffer
                SHARED_BYTES.extend(b"00:00:00:03\n")
                del SHARED_BYTES[:12]
            except BufferError:
                pass
            time.sleep(0.0002)

    def run(batch):
        faults = []
        for index, first, rest, count in batch:
            fault = child.call(*targets[index], [first, *rest][:count], {})
            if fault is not None:
                faults.append(fault)
        return faults

    changer = threading.Thread(target=change_shared, daemon=True)
    changer.start()
    faults = []
    with ThreadPoolExecutor(THREADS) as pool:
        @settings(max_examples=THREADED_EXAMPLES, deadline=None, database=None,
                  suppress_health_check=list(HealthCheck), report_multiple_bugs=False)
        @given(st.lists(st.lists(calls, min_size=CALLS_PER_THREAD, max_size=CALLS_PER_THREAD),
                        min_size=THREADS, max_size=THREADS))
        def check(batches):
            found = [fault for done in pool.map(run, batches) for fault in done]
            vemtari.set_localizer(None)
            assert not found, found[0]

        try:
            check()
        except Exception as error:  # the fault itself, or hypothesis saying it would not repeat
            faults.append(str(error).splitlines()[0] if str(error) else type(error).__name__)
    stop.set()
    changer.join()
    return faults


def run_crash(child):
    """The harness's own check: a call that ends the process."""
    child.call("ctypes.string_at", ctypes.string_at, [0], {})
    return ["the call that should have crashed returned"]


def child_main(phase, log_path):
    warnings.simplefilter("ignore")
    warnings.simplefilter("error", vemtari.AssertionWarning)
    warnings.simplefilter("error", vemtari.ConvertWarning)
    child = Child(log_path)
    faults = {"each": run_each, "threads": run_threads, "crash": run_crash}[phase](child)
    for fault in faults:
        print(f"FAULT {fault}")
    print(f"{phase}: {len(public_callables())} callables, {len(faults)} faults")
    return 1 if faults else 0


# ---------------------------------------------------------------------------------------
# The tests: each phase in its own child

def run_child(phase, tmp_path):
    """Runs a phase in a child interpreter; (exit status, report)."""
    log = tmp_path / f"{phase}.log"
    env = dict(os.environ)
    env["PYTHONPATH"] = os.pathsep.join([str(pathlib.Path(vemtari.__file__).parent.parent),
                                         *filter(None, [env.get("PYTHONPATH")])])
    done = subprocess.run([sys.executable, "-X", "faulthandler", __file__, phase, str(log)], env=env,
                          capture_output=True, text=True, timeout=600)
    report = [line[len("FAULT "):] for line in done.stdout.splitlines() if line.startswith("FAULT ")]
    if done.returncode < 0 or (done.returncode != 0 and not report):
        running = {}
        for line in log.read_text(encoding="utf-8").splitlines() if log.exists() else []:
            ident, _, rest = line.partition(" ")
            running[ident] = rest[2:] if rest.startswith("> ") else None
        started = [text for text in running.values() if text]
        report = [f"the child ended with status {done.returncode} during: " + " | ".join(started or ["no call"]),
                  done.stderr[-3000:]]
    return done.returncode, report


def test_a_subclass_constructs_and_pickles_but_has_no_bare_new():
    class Rate(vemtari.FrameRate):
        pass

    rate = Rate(25)
    assert rate == vemtari.FrameRate.VIDEO_PAL and pickle.loads(pickle.dumps(rate)) == rate
    for cls in (Rate, vemtari.FrameRate):
        with pytest.raises(TypeError):
            cls.__new__(cls)
        with pytest.raises(TypeError):
            cls.__mro__[-2].__new__(cls)  # pybind11's base class, below object


def test_a_crash_is_reported_naming_the_call(tmp_path):
    status, report = run_child("crash", tmp_path)
    assert status < 0 and "during: ctypes.string_at(0)" in report[0], report


def test_every_call_returns_or_raises_an_accepted_error(tmp_path):
    status, report = run_child("each", tmp_path)
    assert status == 0, "\n".join(report)


def test_calls_from_several_threads_at_once_behave(tmp_path):
    status, report = run_child("threads", tmp_path)
    assert status == 0, "\n".join(report)


if __name__ == "__main__":
    sys.exit(child_main(sys.argv[1], sys.argv[2]))
