"""The Python module's bulk calls over ten million values: labels written as a list of str
and read back, and written into one bytes (or bytearray) and read back from a buffer, each
from a plain list of ints as well as from an array('q'). Prints one line per case with
the best of a few runs and the memory the call takes, and exits with status 1 when a case
misses its target.

Each case runs in a process of its own, so that one case's memory does not count in
another's: the process builds the input, then measures. On a shared machine another
process's load can slow one process throughout, so a case that misses its target is
measured again in a new process, up to five times; the first that meets it counts. The memory is the growth of the
process's peak resident set (VmHWM, reset once the input is built) over its resident set
at that point, in the first run: the result the call returns counts, the input does not.

Then ten million frame numbers are packed into the values of each binary timecode layout
and unpacked back, each within a quarter of a second, and an edit decision list of 100000
events is read, conformed from 29.97 to 25 and written within a second.

Run by ./dev bench with the build tree's package on PYTHONPATH:
    PYTHONPATH=build/python /usr/bin/python3 python/bench/bulk_bench.py [COUNT]
"""

import array
import gc
import json
import resource
import subprocess
import sys
import time

import vemtari

FORMATS = ("29.97df", "25", "119.88df")
RUNS = 3      # calls timed in one process, the best counting
ATTEMPTS = 5  # processes a case may take to meet its target (other processes' load comes and goes)
PAUSE = 1.0   # seconds between them
LIST_SECONDS = 0.6   # a list of str made or read
BYTES_SECONDS = 0.25  # one bytes (bytearray) written or read
BYTES_MB = 200        # ... with at most this much memory over the input


def frames_array(fmt, count):
    return array.array("q", range(count))


def frames_list(fmt, count):
    return list(range(count))


def labels_list(fmt, count):
    return fmt.format_frames(frames_array(fmt, count))


def labels_bytes(fmt, count):
    return fmt.write_frames(frames_array(fmt, count))


def labels_bytearray(fmt, count):
    return bytearray(labels_bytes(fmt, count))


def labels_memoryview(fmt, count):
    return memoryview(labels_bytes(fmt, count))


def check_labels(fmt, count, labels):
    day = fmt.labels_per_day
    last = fmt.format_frames([(count - 1) % day])[0]
    return len(labels) == count and labels[0] == fmt.format_frames([0])[0] and labels[-1] == last


def check_bytes(fmt, count, data):
    expected = fmt.write_frames([0, (count - 1) % fmt.labels_per_day])
    first, last = expected.split(b"\n")[:2]
    width = len(first) + 1
    return (len(data) == count * width and bytes(data[:width]) == first + b"\n"
            and bytes(data[-width:]) == last + b"\n")


def check_frames(fmt, count, frames):
    return len(frames) == count and frames[0] == 0 and frames[-1] == (count - 1) % fmt.labels_per_day


# name: (input, call, check of its result, seconds, MB or None)
CASES = {
    "format_frames(array) -> list[str]": (frames_array, lambda f, v: f.format_frames(v), check_labels,
                                          LIST_SECONDS, None),
    "format_frames(list) -> list[str]": (frames_list, lambda f, v: f.format_frames(v), check_labels,
                                         LIST_SECONDS, None),
    "read_frames(list[str])": (labels_list, lambda f, v: f.read_frames(v), check_frames, LIST_SECONDS, None),
    "write_frames(array) -> bytes": (frames_array, lambda f, v: f.write_frames(v), check_bytes,
                                     BYTES_SECONDS, BYTES_MB),
    "write_frames(list) -> bytes": (frames_list, lambda f, v: f.write_frames(v), check_bytes,
                                    BYTES_SECONDS, BYTES_MB),
    "write_frames(list, out=bytearray)": (frames_list, lambda f, v: f.write_frames(v, out=bytearray()),
                                          check_bytes, BYTES_SECONDS, BYTES_MB),
    "read_frames(bytes)": (labels_bytes, lambda f, v: f.read_frames(v), check_frames, BYTES_SECONDS, BYTES_MB),
    "read_frames(bytearray)": (labels_bytearray, lambda f, v: f.read_frames(v), check_frames,
                               BYTES_SECONDS, BYTES_MB),
    "read_frames(memoryview)": (labels_memoryview, lambda f, v: f.read_frames(v), check_frames,
                                BYTES_SECONDS, BYTES_MB),
}


def status_kib(field):
    with open("/proc/self/status") as status:
        for line in status:
            if line.startswith(field + ":"):
                return int(line.split()[1])
    raise KeyError(field)


def reset_peak():
    """Resets the peak resident set to the current one; False where the system cannot."""
    try:
        with open("/proc/self/clear_refs", "w") as clear:
            clear.write("5")
        return True
    except OSError:
        return False


def run_case(name, format_name, count):
    """One case in this process: its best time and the memory of its first run."""
    make_input, call, check, _, _ = CASES[name]
    fmt = vemtari.TimecodeFormat.find(format_name)
    values = make_input(fmt, count)
    gc.collect()
    before = status_kib("VmRSS")
    exact = reset_peak()
    start = time.perf_counter()
    result = call(fmt, values)
    best = time.perf_counter() - start
    # without the reset, the peak since the start: no less than the call's (a safe bound)
    peak = status_kib("VmHWM") if exact else resource.getrusage(resource.RUSAGE_SELF).ru_maxrss
    ok = check(fmt, count, result)
    for _ in range(RUNS - 1):
        result = None
        gc.collect()
        start = time.perf_counter()
        result = call(fmt, values)
        best = min(best, time.perf_counter() - start)
    return {"seconds": best, "mb": (peak - before) / 1024, "ok": ok}


def best_of(runs, work):
    best = None
    result = None
    for _ in range(runs):
        result = None
        gc.collect()
        start = time.perf_counter()
        result = work()
        elapsed = time.perf_counter() - start
        best = elapsed if best is None else min(best, elapsed)
    return best, result


BINARY_TARGET_SECONDS = 0.25
BINARY_RUNS = 3


def binary_cases(count):
    """Each row of the binary timecode layout table: frame numbers packed into values (an
    array.array, or bytes for the LTC frame) and the values unpacked back into frame numbers.
    Prints the table's lines and gives the cases that missed the target."""
    missed = []
    frames = array.array("q", range(count))
    for name in ("29.97df", "25"):
        fmt = vemtari.TimecodeFormat.find(name)
        day = fmt.labels_per_day
        for layout in vemtari.binary_timecode_layouts():
            if not layout.fit(fmt):
                continue
            # A case that misses is measured again, up to ATTEMPTS times, as the cases above are.
            packed = unpacked = None
            for _ in range(ATTEMPTS):
                seconds, values = best_of(BINARY_RUNS, lambda: layout.pack_frames(frames, fmt))
                packed = seconds if packed is None else min(packed, seconds)
                seconds, back = best_of(BINARY_RUNS, lambda: layout.unpack_frames(values, fmt))
                unpacked = seconds if unpacked is None else min(unpacked, seconds)
                if max(packed, unpacked) <= BINARY_TARGET_SECONDS:
                    break
                time.sleep(PAUSE)
            if back[count - 1] != (count - 1) % day or back[0] != 0:
                print(f"{layout.name}:{name}: frames unpacked wrong", file=sys.stderr)
                missed.append(f"{name} {layout.name} unpack (wrong)")
            for case, seconds in ((f"{layout.name} pack ({count})", packed),
                                  (f"{layout.name} unpack ({count})", unpacked)):
                mark = "" if seconds <= BINARY_TARGET_SECONDS else "  MISSED"
                print(f"{name:<10} {case:<28} {seconds:8.3f} {BINARY_TARGET_SECONDS:7.2f}  "
                      f"{seconds / count * 1e9:.0f} ns{mark}")
                if mark:
                    missed.append(f"{name} {case}")
            del values, back
    return missed



EDL_EVENTS = 100_000
EDL_RUNS = 3
EDL_TARGET_SECONDS = 1.0


def edl_case(missed):
    """An edit decision list of EDL_EVENTS events (a cut each, a clip name on every tenth)
    read, conformed from 29.97 (non-drop, as its FCM line says) to 25 and written. False
    when the conform comes out wrong."""
    fmt = vemtari.TimecodeFormat.find("29.97ndf")
    lengths = [10 + i % 20 for i in range(EDL_EVENTS)]
    record = [108000]
    for length in lengths:
        record.append(record[-1] + length)
    sources = [216000 + i * 37 % 500000 for i in range(EDL_EVENTS)]
    frames = []
    for i, length in enumerate(lengths):
        frames += [sources[i], sources[i] + length, record[i], record[i + 1]]
    labels = fmt.format_frames(frames)
    lines = ["TITLE: BENCH", "FCM: NON-DROP FRAME"]
    for i in range(EDL_EVENTS):
        lines.append(f"{i % 999 + 1:03d}  A{i % 1000:03d}     V     C        " + " ".join(labels[4 * i:4 * i + 4]))
        if i % 10 == 0:
            lines.append(f"* FROM CLIP NAME: SHOT_{i:06d}.MOV")
    text = ("\n".join(lines) + "\n").encode()

    def work():
        edl = vemtari.read_edl(text, "29.97")
        result = vemtari.conform_edl(edl, "29.97", "25")
        return result, result.list.write()

    best = None
    for _ in range(EDL_RUNS):
        gc.collect()
        start = time.perf_counter()
        result, written = work()
        elapsed = time.perf_counter() - start
        best = elapsed if best is None else min(best, elapsed)
    seconds = best
    if not result.applied or result.messages or written.count(b"\n") != text.count(b"\n") or written == text:
        print("edl: the conform came out wrong", file=sys.stderr)
        return False
    case = f"read+conform+write ({EDL_EVENTS})"
    mark = "" if seconds <= EDL_TARGET_SECONDS else "  MISSED"
    print(f"{'edl':<10} {case:<28} {seconds:8.3f} {EDL_TARGET_SECONDS:7.1f}  {seconds / EDL_EVENTS * 1e9:.0f} ns{mark}")
    if mark:
        missed.append(f"edl {case}")
    return True


def main():
    if len(sys.argv) == 5 and sys.argv[1] == "--case":
        print(json.dumps(run_case(sys.argv[2], sys.argv[3], int(sys.argv[4]))))
        return 0
    count = int(sys.argv[1]) if len(sys.argv) > 1 else 10_000_000
    missed = []
    print(f"{'format':<9} {'case':<36} {'best s':>7} {'target':>6} {'peak MB':>8} {'target':>6}  per value")
    for format_name in FORMATS:
        for name, (_, _, _, seconds_target, mb_target) in CASES.items():
            best = None
            for _ in range(ATTEMPTS):
                run = subprocess.run([sys.executable, __file__, "--case", name, format_name, str(count)],
                                     capture_output=True, text=True)
                if run.returncode != 0:
                    print(f"{format_name} {name}: failed\n{run.stderr}", file=sys.stderr)
                    return 1
                result = json.loads(run.stdout)
                if not result["ok"]:
                    print(f"{format_name} {name}: wrong result", file=sys.stderr)
                    return 1
                result["met"] = result["seconds"] <= seconds_target and (mb_target is None or
                                                                         result["mb"] <= mb_target)
                if best is None or result["met"] or result["seconds"] < best["seconds"]:
                    best = result
                if result["met"]:
                    break
                time.sleep(PAUSE)
            mark = "" if best["met"] else "  MISSED"
            mb_text = f"{mb_target:6d}" if mb_target is not None else f"{'-':>6}"
            print(f"{format_name:<9} {name:<36} {best['seconds']:7.3f} {seconds_target:6.2f} "
                  f"{best['mb']:8.0f} {mb_text}  {best['seconds'] / count * 1e9:.0f} ns{mark}", flush=True)
            if mark:
                missed.append(f"{format_name} {name}")
    missed.extend(binary_cases(count))
    if not edl_case(missed):
        return 1
    if missed:
        print("missed: " + ", ".join(missed), file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
