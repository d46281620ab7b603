#!/usr/bin/env python3
"""The default run of tovanchart as a user starts it, beside cp of a file of the job's size.

Runs the two as whole processes in pairs, in turn (which goes first alternates from pair to
pair), and prints the median of each, the median of the ratios of the pairs, and the spread
of those ratios. Wall-clock time, spawn to exit, as a user waits for them.

    bench/run_vs_copy.py [TOVANCHART] [PAIRS]

TOVANCHART defaults to build-release/tovanchart/tovanchart, PAIRS to 21.
"""
import os
import statistics
import sys
import tempfile
import time


def run(argv):
    """Seconds from spawn to exit; the exit status must be 0."""
    with open(os.devnull, "wb") as null:
        start = time.perf_counter()
        pid = os.posix_spawn(argv[0], argv, os.environ, file_actions=[(os.POSIX_SPAWN_DUP2, null.fileno(), 1)])
        _, status, _ = os.wait4(pid, 0)
        seconds = time.perf_counter() - start
    if os.waitstatus_to_exitcode(status) != 0:
        sys.exit(f"{argv[0]} failed")
    return seconds


def main():
    tool = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else "build-release/tovanchart/tovanchart")
    pairs = int(sys.argv[2]) if len(sys.argv) > 2 else 21
    with tempfile.TemporaryDirectory() as folder:
        job = os.path.join(folder, "chart.job")
        chart = [tool, "-o", job, "-f", "Courier         "]
        source = os.path.join(folder, "same-size.bin")
        copy = ["/bin/cp", source, os.path.join(folder, "copy.bin")]
        run(chart)
        with open(source, "wb") as out:
            out.write(os.urandom(os.path.getsize(job)))
        for _ in range(3):  # both in the caches
            run(chart)
            run(copy)
        runs, copies = [], []
        for i in range(pairs):
            if i % 2 == 0:
                runs.append(run(chart))
                copies.append(run(copy))
            else:
                copies.append(run(copy))
                runs.append(run(chart))
        ratios = sorted(r / c for r, c in zip(runs, copies))
        print(f"job: {os.path.getsize(job)} bytes, {pairs} pairs")
        print(f"tovanchart: median {statistics.median(runs) * 1e3:.2f} ms")
        print(f"cp:         median {statistics.median(copies) * 1e3:.2f} ms")
        print(f"ratio:      median {statistics.median(ratios):.2f} "
              f"(quartiles {ratios[len(ratios) // 4]:.2f} to {ratios[3 * len(ratios) // 4]:.2f})")


if __name__ == "__main__":
    main()
