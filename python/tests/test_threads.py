"""The operator runs with the GIL released: other Python threads go on meanwhile, and runs in
several threads give what they give one after the other."""

import threading
import time

import numpy as np

import moxmesh
from meshes import curved_grid


def test_other_threads_run_while_the_operator_runs():
    vertices, faces = curved_grid(96)  # a run of a tenth of a second or more
    window = {}

    def run():
        window["start"] = time.perf_counter()
        moxmesh.extrapolate(vertices, faces, length=1.0)
        window["end"] = time.perf_counter()

    worker = threading.Thread(target=run)
    stamps = []
    worker.start()
    while worker.is_alive():
        stamps.append(time.perf_counter())
    worker.join()
    # With the GIL held for the whole call this thread could not run inside the call: it would
    # have no stamp in the middle of it.
    start, end = window["start"], window["end"]
    middle = [t for t in stamps if start + 0.25 * (end - start) < t < end - 0.25 * (end - start)]
    assert end - start > 0.01
    assert len(middle) > 10, "{} stamps in the middle half of a {:.3f} s run".format(len(middle), end - start)


def test_runs_in_threads_match_runs_in_turn():
    cases = [curved_grid(n) for n in (6, 9, 12, 15)]
    expected = [moxmesh.extrapolate(v, f, length=1.0) for v, f in cases]
    results = [None] * len(cases)

    def run(k):
        results[k] = moxmesh.extrapolate(cases[k][0], cases[k][1], length=1.0)

    threads = [threading.Thread(target=run, args=(k,)) for k in range(len(cases))]
    for thread in threads:
        thread.start()
    for thread in threads:
        thread.join()
    for got, want in zip(results, expected):
        assert np.array_equal(got.vertices, want.vertices) and got.faces == want.faces
