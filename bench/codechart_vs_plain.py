#!/usr/bin/env python3
"""The code charts (-u -s) of a whole CJK face, as a user starts the run, beside its floor:
the plain run of the same blocks (-s), which downloads the same font and charts the same
blocks in the plain layout.

Runs the two as whole processes in pairs, in turn (which goes first alternates from pair to
pair), and prints the median of each, the median of the ratios of the pairs, and the spread
of those ratios. Wall-clock time, spawn to exit, as a user waits for them; then the processor
time of each (user and system, the medians), which the other sessions on a shared machine
move less.

    bench/codechart_vs_plain.py [TOVANCHART] [PAIRS] [FONT] [FACE]

TOVANCHART defaults to build-release/tovanchart/tovanchart (built with tovanunicode beside
it, and tovanconvert for a font of PostScript outlines), PAIRS to 11, FONT to Noto Sans CJK
Regular (fonts-noto-cjk), FACE to 0.
"""
import os
import statistics
import sys
import tempfile
import time

NOTO_CJK = "/usr/share/fonts/opentype/noto/NotoSansCJK-Regular.ttc"


def run(argv):
    """Seconds on the wall and of the processor, spawn to exit; the exit status must be 0."""
    with open(os.devnull, "wb") as null:
        start = time.perf_counter()
        pid = os.posix_spawn(argv[0], argv, os.environ, file_actions=[(os.POSIX_SPAWN_DUP2, null.fileno(), 1)])
        _, status, usage = os.wait4(pid, 0)
        seconds = time.perf_counter() - start
    if os.waitstatus_to_exitcode(status) != 0:
        sys.exit(f"{' '.join(argv)} failed")
    return seconds, usage.ru_utime + usage.ru_stime


def main():
    tool = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else "build-release/tovanchart/tovanchart")
    pairs = int(sys.argv[2]) if len(sys.argv) > 2 else 11
    font = sys.argv[3] if len(sys.argv) > 3 else NOTO_CJK
    face = sys.argv[4] if len(sys.argv) > 4 else "0"
    with tempfile.TemporaryDirectory() as folder:
        plain_job = os.path.join(folder, "plain.job")
        code_job = os.path.join(folder, "codecharts.job")
        plain = [tool, "-o", plain_job, "-f", "Sans", "-t", font, "-i", face, "-s"]
        codecharts = plain[:2] + [code_job] + plain[3:] + ["-u"]
        for _ in range(2):  # the font, the tool and its modules in the caches
            run(plain)
            run(codecharts)
        runs, floors = [], []
        for i in range(pairs):
            if i % 2 == 0:
                runs.append(run(codecharts))
                floors.append(run(plain))
            else:
                floors.append(run(plain))
                runs.append(run(codecharts))
        ratios = sorted(r[0] / f[0] for r, f in zip(runs, floors))
        cpu_ratios = sorted(r[1] / f[1] for r, f in zip(runs, floors))
        print(f"font: {font} face {face}; {pairs} pairs")
        print(f"jobs: -s -u {os.path.getsize(code_job)} bytes, -s {os.path.getsize(plain_job)} bytes")
        print(f"tovanchart -s -u: median {statistics.median(r[0] for r in runs) * 1e3:.0f} ms "
              f"({statistics.median(r[1] for r in runs) * 1e3:.0f} ms processor time)")
        print(f"tovanchart -s:    median {statistics.median(f[0] for f in floors) * 1e3:.0f} ms "
              f"({statistics.median(f[1] for f in floors) * 1e3:.0f} ms processor time)")
        print(f"ratio:      median {statistics.median(ratios):.2f} "
              f"(quartiles {ratios[len(ratios) // 4]:.2f} to {ratios[3 * len(ratios) // 4]:.2f})")
        print(f"cpu ratio:  median {statistics.median(cpu_ratios):.2f} "
              f"(quartiles {cpu_ratios[len(cpu_ratios) // 4]:.2f} to {cpu_ratios[3 * len(cpu_ratios) // 4]:.2f})")


if __name__ == "__main__":
    main()
