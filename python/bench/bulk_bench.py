"""The Python module's bulk calls: ten million frame numbers written as timecode (a list of
str back) and read back, each within a second. Prints one line per case with the best of
a few runs and exits with status 1 when a case misses its target.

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
    if missed:
        print("missed: " + ", ".join(missed), file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
