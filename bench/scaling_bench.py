#!/usr/bin/env python3
"""How runs scale with the cores: runs per second of one bundled example, its
results record alone (keep=("record",)), on 1, 2, 4 and 8 C++ threads, on as
many threads of lumbor.batch and on a local Dask cluster of as many worker
processes (one thread each, chunks of 200 runs). One table:

    /usr/bin/python3 bench/scaling_bench.py                 # 8,000 runs a pass
    /usr/bin/python3 bench/scaling_bench.py --runs 500 --workers 1,2

"per worker" is the rate over the workers' count times the rate of one worker
of the same kind (1.00: each worker adds a whole one); "of threads" is a Dask
cluster's rate over the rate of as many Python threads. The load average of
the machine is printed before and after: on a busy machine the figures show
the machine, not lumbor.
"""

import argparse
import os
import subprocess
import sys
import time
from pathlib import Path

ROOT = Path(__file__).resolve().parents[1]
KEEP = ("record",)
CHUNK = 200


def import_lumbor(build):
    if (Path(build) / "python" / "lumbor").is_dir():
        sys.path[:0] = [str(ROOT / "python"), str(Path(build) / "python")]
    import lumbor
    return lumbor


def load():
    one, five, fifteen = os.getloadavg()
    return f"load average {one:.1f} {five:.1f} {fifteen:.1f} on {os.cpu_count()} cores"


def line(mode, n, seconds, rate, per_worker, of_threads="-"):
    print(f"{mode:<8} {n:>7} {seconds:>8.2f} {rate:>8.0f} {per_worker:>10.2f} {of_threads:>10}",
          flush=True)


def timed(batch, text, runs, expected):
    """Seconds of `runs` runs through `batch`; every result is checked against
    the single run's summary rows, off the clock."""
    start = time.perf_counter()
    results = batch([text] * runs)
    seconds = time.perf_counter() - start
    if len(results) != runs or any(r.summary_rows() != expected for r in results):
        raise SystemExit("a run of the batch did not give the single run's results")
    return seconds


def main(argv=None):
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--example", default="cantilever-sheet-pile.dat",
                        help="a file of examples/ (default: %(default)s)")
    parser.add_argument("--runs", type=int, default=8000, help="runs a pass (default: %(default)s)")
    parser.add_argument("--workers", default="1,2,4,8",
                        help="worker counts, separated by commas (default: %(default)s)")
    parser.add_argument("--no-dask", action="store_true", help="leave out the Dask cluster")
    parser.add_argument("--build", default=str(ROOT / "build"),
                        help="the build folder (default: %(default)s)")
    args = parser.parse_args(argv)
    try:
        workers = [int(w) for w in args.workers.split(",")]
    except ValueError:
        parser.error(f"--workers takes whole numbers separated by commas, not {args.workers!r}")
    if args.runs < 1 or not workers or min(workers) < 1:
        parser.error("--runs and every worker count must be at least 1")
    example = ROOT / "examples" / args.example
    if not example.is_file():
        parser.error(f"no example {example}")

    print(f"{args.runs} runs of examples/{example.name} a pass, results record alone; {load()}")
    print(f"{'mode':<8} {'workers':>7} {'seconds':>8} {'runs/s':>8} {'per worker':>10} "
          f"{'of threads':>10}", flush=True)

    # The engine's own threads, without Python.
    native = Path(args.build) / "bench" / "bench_thread_scaling"
    if native.is_file():
        out = subprocess.run([str(native), "--runs", str(args.runs), "--threads", args.workers,
                              "--example", example.name], capture_output=True, text=True,
                             check=False)
        if out.returncode != 0:
            raise SystemExit(f"{native.name} failed: {out.stderr.strip()}")
        for row in out.stdout.splitlines()[1:]:
            mode, n, seconds, rate, per_thread = row.split()[:5]
            line(mode, int(n), float(seconds), float(rate), float(per_thread))
    else:
        print(f"(no {native}: build with the benchmarks for the C++ rows)")

    lumbor = import_lumbor(args.build)
    text = example.read_text()
    single = lumbor.run(text, keep=KEEP)
    if not single.ok:
        raise SystemExit(f"{example.name} does not run: {single.error}")
    expected = single.summary_rows()

    threads = {}
    for n in workers:
        def batch(items, n=n):
            return lumbor.batch(items, workers=n, keep=KEEP)
        batch([text] * (4 * n))  # every thread started once before the clock
        seconds = timed(batch, text, args.runs, expected)
        threads[n] = args.runs / seconds
        line("python", n, seconds, threads[n], threads[n] / (n * threads[workers[0]] / workers[0]))

    if not args.no_dask:
        from distributed import Client, LocalCluster
        base = None
        for n in workers:
            with LocalCluster(n_workers=n, threads_per_worker=1, processes=True, host="127.0.0.1",
                              dashboard_address=None, memory_limit=0,
                              silence_logs=40) as cluster, Client(cluster) as client:
                def batch(items):
                    return lumbor.batch(items, client=client, chunk_size=CHUNK, keep=KEEP)
                batch([text] * (2 * CHUNK * n))  # every worker imports lumbor first
                seconds = timed(batch, text, args.runs, expected)
                rate = args.runs / seconds
                base = base or rate / n
                line("dask", n, seconds, rate, rate / (n * base), f"{rate / threads[n]:.2f}")
    print(load())
    return 0


if __name__ == "__main__":
    sys.exit(main())
