"""The Python module's bulk calls: ten million frame numbers written as timecode (a list of
str back) and read back, each within a second; an edit decision list of 100000 events read,
conformed from 29.97 to 25 and written within a second. Prints one line per case with the
best of a few runs and exits with status 1 when a case misses its target.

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
    if not edl_case(missed):
        return 1
    if missed:
        print("missed: " + ", ".join(missed), file=sys.stderr)
        return 1
    return 0


EDL_EVENTS = 100_000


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

    seconds, (result, written) = best_of(RUNS, work)
    if not result.applied or result.messages or written.count(b"\n") != text.count(b"\n") or written == text:
        print("edl: the conform came out wrong", file=sys.stderr)
        return False
    case = f"read+conform+write ({EDL_EVENTS})"
    mark = "" if seconds <= TARGET_SECONDS else "  MISSED"
    print(f"{'edl':<10} {case:<28} {seconds:8.3f} {TARGET_SECONDS:7.1f}  {seconds / EDL_EVENTS * 1e9:.0f} ns{mark}")
    if mark:
        missed.append(f"edl {case}")
    return True


if __name__ == "__main__":
    sys.exit(main())
