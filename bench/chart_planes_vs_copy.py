#!/usr/bin/env python3
"""The run over every plane (-s -a 0 -z 0x10FF) of a CJK TrueType font, as a user starts it,
beside the least such a run must do: read the font and write a file of the job's size.

The least is two whole processes, timed together: cat of the font into /dev/null and cp of a
file of the job's size. Runs the tool and the pair in turn (which goes first alternates), and
prints the median of each, the median of the ratios and their spread; wall-clock time, spawn
to exit. Then the peak resident memory of the run over every plane beside the run over the
BMP alone (-s), as /usr/bin/time (Debian package time) reports it for each, the median of
5 runs. (The maxrss that wait4 gives for a process spawned from here counts this script's
own pages, which the child shares until it runs the tool.)

    bench/chart_planes_vs_copy.py [TOVANCHART] [PAIRS] [FONT] [FACE]

TOVANCHART defaults to build-release/tovanchart/tovanchart, PAIRS to 11, FONT to AR PL
UMing (fonts-arphic-uming: codes in planes 0 and 2), FACE to 0.
"""
import os
import statistics
import sys
import tempfile
import time

UMING = "/usr/share/fonts/truetype/arphic/uming.ttc"


def run(argv):
    """Seconds from spawn to exit; the exit status must be 0."""
    with open(os.devnull, "wb") as null:
        start = time.perf_counter()
        pid = os.posix_spawn(argv[0], argv, os.environ, file_actions=[(os.POSIX_SPAWN_DUP2, null.fileno(), 1)])
        _, status, _ = os.wait4(pid, 0)
        seconds = time.perf_counter() - start
    if os.waitstatus_to_exitcode(status) != 0:
        sys.exit(f"{' '.join(argv)} failed")
    return seconds


def peak_memory(argv, folder):
    """The peak resident memory of a run in KB, as /usr/bin/time reports it."""
    report = os.path.join(folder, "time.txt")
    run(["/usr/bin/time", "-f", "%M", "-o", report] + argv)
    with open(report) as text:
        return int(text.read().split()[-1])


def main():
    tool = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else "build-release/tovanchart/tovanchart")
    pairs = int(sys.argv[2]) if len(sys.argv) > 2 else 11
    font = sys.argv[3] if len(sys.argv) > 3 else UMING
    face = sys.argv[4] if len(sys.argv) > 4 else "0"
    with tempfile.TemporaryDirectory() as folder:
        job = os.path.join(folder, "planes.job")
        bmp_job = os.path.join(folder, "bmp.job")
        planes = [tool, "-o", job, "-f", "Ming", "-t", font, "-i", face, "-s", "-a", "0", "-z", "0x10FF"]
        bmp = [tool, "-o", bmp_job, "-f", "Ming", "-t", font, "-i", face, "-s"]
        source = os.path.join(folder, "same-size.bin")
        read_font = ["/bin/sh", "-c", 'exec cat "$0" >/dev/null', font]
        copy = ["/bin/cp", source, os.path.join(folder, "copy.bin")]
        run(planes)
        with open(source, "wb") as out:
            out.write(os.urandom(os.path.getsize(job)))

        def least():
            return run(read_font) + run(copy)

        for _ in range(2):  # everything in the caches
            run(planes)
            least()
        runs, copies = [], []
        for i in range(pairs):
            if i % 2 == 0:
                runs.append(run(planes))
                copies.append(least())
            else:
                copies.append(least())
                runs.append(run(planes))
        bmp_runs = [run(bmp) for _ in range(max(3, pairs // 2))]
        planes_rss = [peak_memory(planes, folder) for _ in range(5)]
        bmp_rss = [peak_memory(bmp, folder) for _ in range(5)]
        ratios = sorted(r / c for r, c in zip(runs, copies))
        print(f"font: {font} face {face}")
        print(f"job over every plane: {os.path.getsize(job)} bytes; over the BMP: {os.path.getsize(bmp_job)} bytes; "
              f"{pairs} pairs")
        print(f"tovanchart -s -a 0 -z 0x10FF: median {statistics.median(runs) * 1e3:.1f} ms")
        print(f"cat font + cp of the job:     median {statistics.median(copies) * 1e3:.1f} ms")
        print(f"ratio:      median {statistics.median(ratios):.2f} "
              f"(quartiles {ratios[len(ratios) // 4]:.2f} to {ratios[3 * len(ratios) // 4]:.2f})")
        print(f"tovanchart -s (the BMP):      median {statistics.median(bmp_runs) * 1e3:.1f} ms")
        print(f"peak resident memory: every plane {statistics.median(planes_rss):.0f} KB, "
              f"the BMP {statistics.median(bmp_rss):.0f} KB")


if __name__ == "__main__":
    main()
