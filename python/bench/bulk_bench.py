"""The Python module's bulk calls: ten million frame numbers written as timecode (a list of
str back) and read back, each within a second; and packed into the values of each binary
timecode layout and unpacked back, each within a quarter of a second. Prints one line per
case with the best of a few runs and exits with status 1 when a case misses its target.

Run by ./dev bench with the build tree's package on PYTHONPATH:
    PYTHONPATH=build/python /usr/bin/python3 python/bench/bulk_bench.py [COUNT]
"""

import array
import gc
import sys
import time

import vemtari

TARGET_SECONDS = 1.0
RUNS = 3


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
            packed, values = best_of(RUNS, lambda: layout.pack_frames(frames, fmt))
            unpacked, back = best_of(RUNS, lambda: layout.unpack_frames(values, fmt))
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


def main():
    count = int(sys.argv[1]) if len(sys.argv) > 1 else 10_000_000
    frames = array.array("q", range(count))
    missed = []
    print(f"{'format':<10} {'case':<28} {'best s':>8} {'target':>7}  per value")
    for name in ("29.97df", "25", "119.88df"):
        fmt = vemtari.TimecodeFormat.find(name)
        written, texts = best_of(RUNS, lambda: fmt.format_frames(frames))
        read, back = best_of(RUNS, lambda: fmt.read_frames(texts))
        day = fmt.labels_per_day
        if back[count - 1] != (count - 1) % day or back[0] != 0:
            print(f"{name}: frames read back wrong", file=sys.stderr)
            return 1
        for case, seconds in ((f"format_frames ({count})", written), (f"read_frames ({count})", read)):
            mark = "" if seconds <= TARGET_SECONDS else "  MISSED"
            print(f"{name:<10} {case:<28} {seconds:8.3f} {TARGET_SECONDS:7.1f}  {seconds / count * 1e9:.0f} ns{mark}")
            if mark:
                missed.append(f"{name} {case}")
        del texts, back
    missed.extend(binary_cases(count))
    if missed:
        print("missed: " + ", ".join(missed), file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
