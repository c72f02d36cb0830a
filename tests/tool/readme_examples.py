"""Runs every `$ vemtari ...` command of the README's console blocks and compares what the
built tool prints with the text shown under it. A line "..." in the README stands for any
lines (none included); the rest must match line for line: what the command writes to
standard output, then what it writes to standard error.

usage: readme_examples.py README TOOL_DIR
"""

import os
import subprocess
import sys


def examples(readme):
    """(line number, command, expected lines) for each command of each console block."""
    lines = open(readme, encoding="utf-8").read().split("\n")
    inside = False
    current = None
    for number, line in enumerate(lines, 1):
        if line.startswith("```"):
            if current:
                yield current
                current = None
            inside = line.strip() == "```console" and not inside
            continue
        if not inside:
            continue
        if line.startswith("$ "):
            if current:
                yield current
            current = (number, line[2:], [])
        elif current:
            current[2].append(line)


def matches(expected, actual):
    """Whether actual fits expected, "..." standing for any run of lines."""
    if not expected:
        return not actual
    if expected[0].strip() == "...":
        return any(matches(expected[1:], actual[i:]) for i in range(len(actual) + 1))
    return bool(actual) and expected[0] == actual[0] and matches(expected[1:], actual[1:])


def main():
    readme, tool_dir = sys.argv[1], sys.argv[2]
    env = dict(os.environ, PATH=tool_dir + os.pathsep + os.environ.get("PATH", ""), LC_ALL="C.UTF-8")
    root = os.path.dirname(os.path.abspath(readme))
    failed = 0
    count = 0
    for number, command, expected in examples(readme):
        if not command.startswith(("vemtari ", "printf ")):
            continue
        count += 1
        run = subprocess.run(["sh", "-c", command], cwd=root, env=env, capture_output=True, text=True)
        output = run.stdout + run.stderr
        actual = output.rstrip("\n").split("\n") if output else []
        if not matches(expected, actual):
            failed += 1
            print(f"README.md:{number}: $ {command}\n--- README\n" + "\n".join(expected) +
                  "\n--- the tool\n" + "\n".join(actual) + "\n")
    print(f"{count - failed} passed, {failed} failed")
    return 1 if failed or count == 0 else 0


if __name__ == "__main__":
    sys.exit(main())
