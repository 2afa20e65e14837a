#!/usr/bin/env python3
"""Throughput of lumbor.batch: many runs of one bundled example over threads of
this process and over a local Dask cluster of worker processes, with the runs
per second per worker (per core) and the scaling from one worker.

    /usr/bin/python3 bench/python_batch_bench.py                  # 10,000 runs, 1 2 4 8 workers
    /usr/bin/python3 bench/python_batch_bench.py --runs 200 --workers 1,2   # a short look

The results of each pass are checked (every run ended normally, the largest
moment the same as a single run's) and dropped in rounds, so that the memory
held stays small whatever the count.
"""

import argparse
import os
import sys
import time
from pathlib import Path

ROOT = Path(__file__).resolve().parents[1]


def import_lumbor(build):
    """lumbor of this project folder and its build, before any other the
    interpreter may know."""
    if (Path(build) / "python" / "lumbor").is_dir():
        sys.path[:0] = [str(ROOT / "python"), str(Path(build) / "python")]
    import lumbor
    return lumbor


def largest_moment(result):
    return [p.extremes["moment"]["value"] for p in result.problems if p.valid]


def timed(batch, text, runs, round_size, expected):
    """Seconds taken by `runs` runs of `text` through `batch`, in rounds, and
    the processor seconds this process spent meanwhile (all its threads). The
    results are checked between the rounds, off the clock."""
    seconds = cpu = 0.0
    done = 0
    while done < runs:
        count = min(round_size, runs - done)
        start, start_cpu = time.perf_counter(), time.process_time()
        results = batch([text] * count)
        seconds += time.perf_counter() - start
        cpu += time.process_time() - start_cpu
        if len(results) != count or not all(
                r.ok and largest_moment(r) == expected for r in results):
            raise SystemExit("a run of the batch did not give the single run's results")
        done += count
        del results
    return seconds, cpu


def main(argv=None):
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--example", default="anchored-sheet-pile-layered.dat",
                        help="a file of examples/ (default: %(default)s)")
    parser.add_argument("--runs", type=int, default=10000, help="runs per pass (default: %(default)s)")
    parser.add_argument("--workers", default="1,2,4,8",
                        help="worker counts, separated by commas (default: %(default)s)")
    parser.add_argument("--round", type=int, default=1000,
                        help="runs whose results are held at once (default: %(default)s)")
    parser.add_argument("--no-dask", action="store_true", help="threads only")
    parser.add_argument("--build", default=str(ROOT / "build"),
                        help="the build folder holding python/lumbor/_engine (default: %(default)s)")
    args = parser.parse_args(argv)
    try:
        workers = [int(w) for w in args.workers.split(",")]
    except ValueError:
        parser.error(f"--workers takes whole numbers separated by commas, not {args.workers!r}")
    if args.runs < 1 or args.round < 1 or not workers or min(workers) < 1:
        parser.error("--runs, --round and every worker count must be at least 1")
    example = ROOT / "examples" / args.example
    if not example.is_file():
        parser.error(f"no example {example}")

    lumbor = import_lumbor(args.build)
    text = example.read_text()
    single = lumbor.run(text)
    if not single.ok:
        raise SystemExit(f"{example.name} does not run: {single.error}")
    expected = largest_moment(single)

    load = os.getloadavg()
    print(f"{args.runs} runs of examples/{example.name} per pass; {os.cpu_count()} cores; "
          f"load average {load[0]:.1f} {load[1]:.1f} {load[2]:.1f} before the passes")
    # "cores busy": processor time of this process over the wall time; with
    # threads it shows how many run at once (the engine runs without the
    # interpreter lock), whatever else the machine is doing. Dask's workers are
    # other processes.
    print(f"{'mode':<8} {'workers':>7} {'seconds':>8} {'runs/s':>8} {'runs/s/worker':>14} "
          f"{'scaling':>8} {'cores busy':>10}")

    def report(mode, n, times, base):
        seconds, cpu = times
        rate = args.runs / seconds
        scaling = rate / base if base else 1.0
        busy = f"{cpu / seconds:.2f}" if mode == "threads" else "-"
        print(f"{mode:<8} {n:>7} {seconds:>8.2f} {rate:>8.0f} {rate / n:>14.0f} "
              f"{scaling:>7.2f}x {busy:>10}", flush=True)
        return rate

    base = None
    for n in workers:
        batch = (lambda items, n=n: lumbor.batch(items, workers=n))
        batch([text] * (2 * n))  # warm up
        rate = report("threads", n, timed(batch, text, args.runs, args.round, expected), base)
        base = base or rate

    if args.no_dask:
        return 0
    from distributed import Client, LocalCluster
    base = None
    for n in workers:
        with LocalCluster(n_workers=n, threads_per_worker=1, processes=True, host="127.0.0.1",
                          dashboard_address="127.0.0.1:0", memory_limit=0,
                          silence_logs=40) as cluster, Client(cluster) as client:
            batch = (lambda items: lumbor.batch(items, client=client))
            batch([text] * (4 * n))  # every worker imports lumbor before the clock starts
            rate = report("dask", n, timed(batch, text, args.runs, args.round, expected), base)
            base = base or rate
    load = os.getloadavg()
    print(f"load average {load[0]:.1f} {load[1]:.1f} {load[2]:.1f} after the passes")
    return 0


if __name__ == "__main__":
    sys.exit(main())
