#!/usr/bin/python3
"""A parametric and probabilistic study of a tied sheet-pile wall in sand.

The wall of tied-wall-in-sand.dat (an excavation of 20 ft, a tie back at
5 ft) is analysed for a grid of embedments below the excavation and tie-back
prestresses, each with the same Monte-Carlo sample of the sand's friction
angle (normal, mean 32 degrees, standard deviation 2.5 degrees, cut to 26 to
38 degrees). Every variant is made from the input file with lumbor.records
and the variants run through lumbor.batch on a local Dask cluster. The study
writes every variant's outcome and largest moment to variants.csv and draws
the largest moment against the embedment, the median and the 10 to 90 %
range of the friction-angle sample for each prestress, to
max-moment-vs-embedment.png.

    python3 examples/study/tied_wall_study.py                  # 288 variants
    python3 examples/study/tied_wall_study.py --full           # 14,700 variants
    python3 examples/study/tied_wall_study.py --write-inputs DIR
        # writes the variants as input files for the command line instead:
        #   lumbor batch DIR -j 8 --summary DIR/summary.csv
    python3 examples/study/tied_wall_study.py --full --scheduler tcp://HOST:8786
        # runs on a Dask cluster already started (dask scheduler, dask worker),
        # whose workers can import lumbor

Each run sends back only the stations and tie backs the study reads.
"""

import argparse
import csv
import os
import pathlib
import sys
import time

HERE = pathlib.Path(__file__).resolve().parent
BASE = HERE / "tied-wall-in-sand.dat"

EXCAVATION_FT = 20.0
INCREMENT_IN = 6.0  # the grid spacing of the wall, kept for every length
PHI_MEAN, PHI_SD, PHI_LOW, PHI_HIGH = 32.0, 2.5, 26.0, 38.0


def use_the_project_package():
    """Without the package set up for this interpreter, takes it from this
    checkout: its modules and the compiled part in the build folder. The Dask
    workers, other processes, find it through PYTHONPATH."""
    try:
        import lumbor._engine  # noqa: F401
        return
    except ImportError:
        pass
    root = HERE.parents[1]
    paths = [str(root / "python"), str(root / "build" / "python")]
    for name in [n for n in list(sys.modules) if n == "lumbor" or n.startswith("lumbor.")]:
        del sys.modules[name]
    sys.path[:0] = paths
    if os.environ.get("PYTHONPATH"):
        paths.append(os.environ["PYTHONPATH"])
    os.environ["PYTHONPATH"] = os.pathsep.join(paths)


def grid(full):
    """Embedments below the excavation (ft) and tie-back prestresses (lb)."""
    if full:
        embedments = [10.0 + 1.0 * k for k in range(21)]  # 10 to 30 ft
        prestresses = [10000.0 * k for k in range(7)]  # 0 to 60 kips
    else:
        embedments = [10.0 + 2.5 * k for k in range(9)]
        prestresses = [20000.0 * k for k in range(4)]
    return embedments, prestresses


def friction_angles(count, seed):
    """`count` friction angles (degrees) of the sand: normal, cut to the range
    a medium dense sand can have by drawing again outside it."""
    import numpy as np

    rng = np.random.default_rng(seed)
    angles = np.empty(0)
    while angles.size < count:
        draw = rng.normal(PHI_MEAN, PHI_SD, 2 * count)
        angles = np.concatenate([angles, draw[(draw >= PHI_LOW) & (draw <= PHI_HIGH)]])
    return [float(a) for a in angles[:count]]


def variant(base, embedment, prestress, phi):
    """The input file of the wall for one embedment (ft), prestress (lb) and
    friction angle (degrees): the wall runs to the excavation plus the
    embedment, on the same spacing of its stations."""
    f = base.copy()
    p = f.problem
    length_ft = EXCAVATION_FT + embedment
    increments = length_ft * 12.0 / INCREMENT_IN
    if not increments.is_integer():
        raise ValueError(f"an embedment of {embedment} ft is not a whole number of increments")
    p.NINC = int(increments)
    p.HINC = INCREMENT_IN
    p.HWALL = length_ft * 12.0
    p.wall_sections[0].XBOT = length_ft
    p.tie_backs[0].PTB = prestress
    for layer in p.soil_layers:
        layer.top.PHI = phi
        layer.bottom.PHI = phi
    p.TITLE = (f"TIED WALL: EMBEDMENT {embedment:g} FT, PRESTRESS {prestress / 1000:g} KIPS, "
               f"PHI {phi:.2f}")
    return f


def variants(samples, seed, embedments, prestresses):
    from lumbor import records

    base = records.read(BASE)
    angles = friction_angles(samples, seed)
    cases = [(e, q, phi) for e in embedments for q in prestresses for phi in angles]
    return cases, [variant(base, *case) for case in cases]


def largest_moment(result):
    """The moment of largest magnitude (kip-ft per foot of wall), its depth
    (ft) and the force per tie back (kips); None for a variant without a
    valid solution (a wall too short to stand, say)."""
    import numpy as np

    if not result.ok or not result.problems:
        return None
    p = result.problems[0]
    stations = p.stations
    if not getattr(p, "valid", True) or stations is None or len(stations["moment"]) == 0:
        return None
    moment = np.asarray(stations["moment"])
    k = int(np.argmax(np.abs(moment)))
    tie = p.tie_backs[0]["force_per_tie_back"] if p.tie_backs else float("nan")
    # The wall is one foot wide (WSTRIP = 12 in): lb-in per foot to kip-ft.
    return abs(float(moment[k])) / 12000.0, float(stations["depth"][k]), abs(float(tie)) / 1000.0


# What each run sends back: the study reads the stations and the tie backs.
KEEP = ("record", "stations", "tie_backs")


class ClusterError(Exception):
    """The cluster named by --scheduler cannot run the study."""


def _lumbor_on_worker():
    """Where lumbor is on a worker of the cluster, or why it is not there."""
    try:
        import lumbor._engine  # noqa: F401
        import lumbor
        return "ok", str(pathlib.Path(lumbor.__file__).parent)
    except Exception as error:  # reported by the client with the worker's address
        return "missing", f"{type(error).__name__}: {error}"


def security(ca_file, cert, key):
    """The TLS settings of a client of a cluster on tls:// addresses: the
    authority that signed the scheduler's and workers' certificates and the
    client's own certificate and key."""
    if not (ca_file or cert or key):
        return None
    if not (ca_file and cert and key):
        raise ClusterError("--tls-ca-file, --tls-cert and --tls-key go together")
    for path in (ca_file, cert, key):
        if not pathlib.Path(path).is_file():
            raise ClusterError(f"no file {path}")
    from distributed.security import Security
    return Security(tls_ca_file=str(ca_file), tls_client_cert=str(cert),
                    tls_client_key=str(key), require_encryption=True)


def connect(address, tls):
    """A client of the cluster whose scheduler is at `address`, once its workers
    are there and each can import lumbor."""
    from distributed import Client

    if address.startswith("tls://") and tls is None:
        raise ClusterError(f"{address} is a TLS address: give --tls-ca-file, --tls-cert and "
                           "--tls-key")
    try:
        client = Client(address, timeout="10s", security=tls)
    except (OSError, TimeoutError, ValueError) as error:
        raise ClusterError(f"cannot reach the Dask scheduler at {address}: {error}") from None
    try:
        client.wait_for_workers(1, timeout=30)
    except (TimeoutError, OSError) as error:
        client.close()
        raise ClusterError(f"the Dask scheduler at {address} has no workers: {error}") from None
    missing = {worker: why for worker, (state, why) in client.run(_lumbor_on_worker).items()
               if state != "ok"}
    if missing:
        client.close()
        raise ClusterError("lumbor cannot be imported on worker(s) of the cluster at "
                           f"{address}: " + "; ".join(f"{w}: {why}" for w, why in
                                                       sorted(missing.items())))
    return client


def run_batch(inputs, workers, threads, scheduler=None, tls=None):
    import lumbor

    if threads:
        return lumbor.batch(inputs, workers=workers, keep=KEEP)
    if scheduler:
        client = connect(scheduler, tls)
        with client:
            return lumbor.batch(inputs, client=client, keep=KEEP)
    from dask.distributed import Client, LocalCluster

    with LocalCluster(n_workers=workers, threads_per_worker=1, dashboard_address=None,
                      processes=True) as cluster, Client(cluster) as client:
        return lumbor.batch(inputs, client=client, keep=KEEP)


def write_table(path, cases, rows):
    with open(path, "w", newline="") as f:
        w = csv.writer(f)
        w.writerow(["embedment_ft", "prestress_lb", "phi_deg", "valid", "max_moment_kipft_per_ft",
                    "depth_ft", "tie_back_force_kips"])
        for (e, q, phi), row in zip(cases, rows):
            if row is None:
                w.writerow([e, q, f"{phi:.4f}", 0, "", "", ""])
            else:
                w.writerow([e, q, f"{phi:.4f}", 1, f"{row[0]:.4f}", f"{row[1]:.2f}",
                            f"{row[2]:.3f}"])


def summarise(cases, rows):
    """Per prestress and embedment: the valid share and the 10, 50 and 90 %
    points of the largest moment."""
    import numpy as np

    groups = {}
    for (e, q, _), row in zip(cases, rows):
        groups.setdefault((q, e), []).append(None if row is None else row[0])
    summary = {}
    for key, values in groups.items():
        valid = np.array([v for v in values if v is not None])
        share = valid.size / len(values)
        points = np.percentile(valid, [10, 50, 90]) if valid.size else [np.nan] * 3
        summary[key] = (share, *[float(x) for x in points])
    return summary


def chart(path, summary, samples):
    import matplotlib

    matplotlib.use("Agg")
    import matplotlib.pyplot as plt

    fig, (top, bottom) = plt.subplots(2, 1, figsize=(8, 7.5), sharex=True,
                                      gridspec_kw={"height_ratios": [3, 1]})
    prestresses = sorted({q for q, _ in summary})
    for q in prestresses:
        keys = sorted(k for k in summary if k[0] == q)
        e = [k[1] for k in keys]
        share = [summary[k][0] for k in keys]
        low, mid, high = ([summary[k][i] for k in keys] for i in (1, 2, 3))
        line, = top.plot(e, mid, marker="o", label=f"prestress {q / 1000:g} kips")
        top.fill_between(e, low, high, color=line.get_color(), alpha=0.15)
        bottom.plot(e, [1 - s for s in share], marker="o", color=line.get_color())
    top.set_ylabel("largest moment (kip-ft per ft of wall)")
    top.set_title("Tied sheet-pile wall in sand, excavation 20 ft: median and 10-90 % of "
                  f"{samples} friction angles", fontsize=10)
    top.grid(True, alpha=0.3)
    top.legend()
    bottom.set_ylabel("share without\na valid solution")
    bottom.set_xlabel("embedment below the excavation (ft)")
    bottom.set_ylim(-0.05, 1.05)
    bottom.grid(True, alpha=0.3)
    fig.tight_layout()
    fig.savefig(path, dpi=110)
    plt.close(fig)


def _numbers(text):
    return [float(v) for v in text.split(",")]


def where(args):
    if args.threads:
        return "threads"
    if args.scheduler:
        return f"the Dask cluster at {args.scheduler}"
    return f"a local Dask cluster of {args.workers}"


def main(argv=None):
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--samples", type=int,
                        help="friction angles drawn for every grid point "
                             "(default 8; 100 with --full)")
    parser.add_argument("--full", action="store_true",
                        help="a finer grid and 100 friction angles: 14,700 variants")
    parser.add_argument("--embedments", type=_numbers, metavar="FT,FT,...",
                        help="embedments below the excavation instead of the grid's (ft)")
    parser.add_argument("--prestresses", type=_numbers, metavar="LB,LB,...",
                        help="tie-back prestresses instead of the grid's (lb)")
    parser.add_argument("--seed", type=int, default=18, help="seed of the friction angles")
    parser.add_argument("--workers", type=int, default=min(4, os.cpu_count() or 1),
                        help="Dask workers (processes) of the local cluster")
    parser.add_argument("--threads", action="store_true",
                        help="run in threads of this process instead of a Dask cluster")
    parser.add_argument("--scheduler", metavar="ADDRESS",
                        help="run on the Dask cluster whose scheduler is at ADDRESS "
                             "(tcp://HOST:8786, or tls://HOST:8786 with the three --tls "
                             "options) instead of a local one")
    parser.add_argument("--tls-ca-file", type=pathlib.Path, metavar="PEM",
                        help="with --scheduler tls://...: the authority of the cluster's "
                             "certificates")
    parser.add_argument("--tls-cert", type=pathlib.Path, metavar="PEM",
                        help="with --scheduler tls://...: this client's certificate")
    parser.add_argument("--tls-key", type=pathlib.Path, metavar="PEM",
                        help="with --scheduler tls://...: this client's private key")
    parser.add_argument("--out", type=pathlib.Path, default=pathlib.Path("tied-wall-study"),
                        help="folder of variants.csv and the chart (default ./tied-wall-study)")
    parser.add_argument("--write-inputs", type=pathlib.Path, metavar="DIR",
                        help="write the variants as input files to DIR for `lumbor batch` "
                             "and run nothing")
    args = parser.parse_args(argv)
    use_the_project_package()
    samples = args.samples or (100 if args.full else 8)
    if samples < 1 or args.workers < 1:
        parser.error("--samples and --workers must be at least 1")
    if args.scheduler and args.threads:
        parser.error("give --threads or --scheduler, not both")
    if (args.tls_ca_file or args.tls_cert or args.tls_key) and not args.scheduler:
        parser.error("the --tls options go with --scheduler")
    try:
        tls = security(args.tls_ca_file, args.tls_cert, args.tls_key)
    except ClusterError as e:
        parser.error(str(e))

    embedments, prestresses = grid(args.full)
    try:
        cases, inputs = variants(samples, args.seed, args.embedments or embedments,
                                 args.prestresses or prestresses)
    except ValueError as e:  # an embedment off the grid of stations, a value refused
        parser.error(str(e))
    if args.write_inputs:
        args.write_inputs.mkdir(parents=True, exist_ok=True)
        for k, ((e, q, phi), f) in enumerate(zip(cases, inputs), 1):
            f.write(args.write_inputs / f"v{k:05d}-e{e:g}-p{q / 1000:g}-phi{phi:.2f}.dat")
        print(f"{len(inputs)} input files in {args.write_inputs}; run them with\n"
              f"    lumbor batch {args.write_inputs} -j {args.workers} "
              f"--summary {args.write_inputs / 'summary.csv'}")
        return 0

    start = time.perf_counter()
    try:
        results = run_batch(inputs, args.workers, args.threads, args.scheduler, tls)
    except ClusterError as e:
        print(f"tied_wall_study: {e}", file=sys.stderr)
        return 2
    elapsed = time.perf_counter() - start
    failed = [r for r in results if not r.ok]
    rows = [largest_moment(r) for r in results]

    args.out.mkdir(parents=True, exist_ok=True)
    write_table(args.out / "variants.csv", cases, rows)
    summary = summarise(cases, rows)
    chart(args.out / "max-moment-vs-embedment.png", summary, samples)

    print(f"{len(results)} variants in {elapsed:.1f} s "
          f"({where(args)}); "
          f"{sum(r is None for r in rows)} without a valid solution, {len(failed)} failed runs")
    print(f"{'prestress':>10} {'embedment':>10} {'valid':>6} {'M10':>7} {'M50':>7} {'M90':>7}")
    for (q, e), (share, low, mid, high) in sorted(summary.items()):
        print(f"{q / 1000:>8g} k {e:>7g} ft {share:>6.0%} {low:>7.1f} {mid:>7.1f} {high:>7.1f}")
    print(f"Table: {args.out / 'variants.csv'}; chart: {args.out / 'max-moment-vs-embedment.png'}")
    for r in failed[:5]:
        print(f"  {r.name}: {r.error}", file=sys.stderr)
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
