"""The package's stubs (vemtari/__init__.pyi) against the module. mypy.stubtest (the
python_stubtest test) checks the names, but cannot read the signature of a compiled
function; pybind11 writes each one as the first line of its docstring, and these tests
compare it with the stub's: the parameters' names and order, which are keyword-only,
which have defaults, and the value of each default the stub writes out; an overloaded stub
against pybind11's overloads, each of its signatures within one of them. And
typing_check.py, which mypy --strict checks against the stubs (the python_typing test),
must use every public name, and run."""

import ast
import enum
import pathlib
import re
import runpy

import pytest

import vemtari

STUB = pathlib.Path(vemtari.__file__).with_name("__init__.pyi")
TYPING_CHECK = pathlib.Path(__file__).with_name("typing_check.py")


def compiled_classes():
    return [(name, value) for name, value in sorted(vars(vemtari).items())
            if name in vemtari.__all__ and isinstance(value, type) and not issubclass(value, (BaseException, enum.Enum))]


def stub_functions():
    """{qualified name: [(decorators, ast.arguments), ...]} of the stub's functions and
    methods, an overloaded one with each of its signatures."""
    found = {}

    def visit(body, prefix):
        for node in body:
            if isinstance(node, ast.FunctionDef):
                decorators = {d.id for d in node.decorator_list if isinstance(d, ast.Name)}
                if "overload" not in decorators and prefix + node.name in found:
                    raise AssertionError(f"the stub defines {prefix}{node.name} twice")
                found.setdefault(prefix + node.name, []).append((decorators, node.args))
            elif isinstance(node, ast.ClassDef):
                visit(node.body, f"{prefix}{node.name}.")

    visit(ast.parse(STUB.read_text(encoding="utf-8")).body, "")
    return found


class Mark:
    def __init__(self, text):
        self.text = text

    def __repr__(self):
        return self.text


NO_DEFAULT = Mark("no default")
ANY_DEFAULT = Mark("...")  # a default the stub does not write out


def stub_signature(arguments):
    """[(name, keyword_only, default)] of a stub's parameters; default is NO_DEFAULT,
    ANY_DEFAULT or the literal the stub writes."""
    def default(node):
        if node is None:
            return NO_DEFAULT
        if isinstance(node, ast.Constant) and node.value is Ellipsis:
            return ANY_DEFAULT
        return ast.literal_eval(node)

    positional = arguments.posonlyargs + arguments.args
    defaults = [None] * (len(positional) - len(arguments.defaults)) + arguments.defaults
    signature = [(a.arg, False, default(d)) for a, d in zip(positional, defaults)]
    if arguments.vararg:
        signature.append(("*" + arguments.vararg.arg, False, NO_DEFAULT))
    signature += [(a.arg, True, default(d)) for a, d in zip(arguments.kwonlyargs, arguments.kw_defaults)]
    if arguments.kwarg:
        signature.append(("**" + arguments.kwarg.arg, True, NO_DEFAULT))
    return signature


def split_top_level(text):
    """The comma-separated parts of text, ignoring commas inside brackets and quotes."""
    parts, depth, quote, start = [], 0, None, 0
    for i, c in enumerate(text):
        if quote:
            quote = None if c == quote else quote
        elif c in "'\"":
            quote = c
        elif c in "([{<":
            depth += 1
        elif c in ")]}>":
            depth -= 1
        elif c == "," and depth == 0:
            parts.append(text[start:i].strip())
            start = i + 1
    if text.strip():
        parts.append(text[start:].strip())
    return parts


def runtime_signatures(function):
    """[(name, keyword_only, default text or NO_DEFAULT)] of each signature pybind11 wrote
    at the head of a compiled function's docstring (one per overload)."""
    signatures = []
    for line in (function.__doc__ or "").splitlines():
        match = re.match(r"(?:\d+\. )?\w+\((.*)\) -> .*$", line)
        if not match:
            continue
        signature, keyword_only = [], False
        for part in split_top_level(match.group(1)):
            if part == "*":
                keyword_only = True
            elif part != "/":
                name, _, rest = part.partition(":")
                _, equals, default = rest.partition(" = ")
                signature.append((name.strip(), keyword_only, default.strip() if equals else NO_DEFAULT))
        signatures.append(signature)
    return signatures


def within(stub, runtime):
    """Whether a stub signature takes only calls a runtime one does: the same parameters in
    the same order and kinds, a default only where the runtime has one, and each default the
    stub writes out the runtime's. An overload may leave out a default the runtime has (it
    narrows the calls it types, as write_frames' out=bytearray one does)."""
    if [(n, k) for n, k, _ in stub] != [(n, k) for n, k, _ in runtime]:
        return False
    for (_, _, written), (_, _, text) in zip(stub, runtime):
        if written is NO_DEFAULT:
            continue
        if text is NO_DEFAULT:
            return False
        if written is not ANY_DEFAULT:
            try:
                if ast.literal_eval(text) != written:
                    return False
            except (ValueError, SyntaxError):  # a value with no literal (a FrameRate): the stub writes ...
                return False
    return True


def covered_defaults(stubs, runtime):
    """Whether the stub signatures together give each default the runtime one has: every
    call the runtime takes, leaving a parameter out, is typed by one of them."""
    return all(text is NO_DEFAULT or any(stub[i][2] is not NO_DEFAULT for stub in stubs)
               for i, (_, _, text) in enumerate(runtime))


def compiled_functions():
    """(qualified name, function, is static) of each compiled function and method whose
    parameters are the module's: not the operators, whose operands pybind11 names arg0."""
    found = [(name, value, True) for name, value in sorted(vars(vemtari).items())
             if name in vemtari.__all__ and callable(value) and not isinstance(value, type)]
    for class_name, cls in compiled_classes():
        for name, raw in vars(cls).items():
            if name.startswith("_") and name != "__init__":
                continue
            if isinstance(raw, staticmethod):
                found.append((f"{class_name}.{name}", getattr(cls, name), True))
            elif callable(raw) and runtime_signatures(raw):
                found.append((f"{class_name}.{name}", raw, False))
    return found


STUB_FUNCTIONS = stub_functions()


@pytest.mark.parametrize("name, function, static", compiled_functions(), ids=lambda v: v if isinstance(v, str) else "")
def test_the_stub_signature_is_the_compiled_one(name, function, static):
    runtime = runtime_signatures(function)
    assert runtime, f"no signature in the docstring of {name}"
    assert name in STUB_FUNCTIONS, f"the stub has no {name}"
    stubs = []
    for decorators, arguments in STUB_FUNCTIONS[name]:
        assert ("staticmethod" in decorators) == (static and "." in name), f"{name}: static in one, not the other"
        stubs.append(stub_signature(arguments))
    # Each stub overload types calls of one compiled overload, and each compiled overload has
    # the stub overloads that together type all of its calls.
    for stub in stubs:
        assert any(within(stub, r) for r in runtime), f"{name}: the stub has {stub}, the module {runtime}"
    for r in runtime:
        matching = [stub for stub in stubs if within(stub, r)]
        assert matching, f"{name}: the module has {r}, the stub only {stubs}"
        assert covered_defaults(matching, r), f"{name}: the module has {r}, the stub's defaults are only {matching}"


def test_typing_check_uses_every_public_name():
    tree = ast.parse(TYPING_CHECK.read_text(encoding="utf-8"))
    attributes = {node.attr for node in ast.walk(tree) if isinstance(node, ast.Attribute)}
    wanted = {name for name in vemtari.__all__ if not name.isupper() or name == "TICKS_PER_SECOND"}
    for class_name, cls in compiled_classes():
        wanted.update(name for name, value in vars(cls).items()
                      if not name.startswith("_") and not isinstance(value, cls))
    assert sorted(wanted - attributes) == []


def test_typing_check_runs():
    # The check as a script of its own, its main() called as the type checker sees it.
    namespace = runpy.run_path(str(TYPING_CHECK), run_name="typing_check")
    namespace["main"]()
