// The studio's worker: holds the engine compiled to WebAssembly and analyses
// each input the page sends, off the page's thread, so that typing never waits
// for a run. Follows the engine's glue (createLumborEngine) and engine_call.js
// in the worker's script.
"use strict";
let wasmBytes = null;
let enginePromise = null;

function startEngine() {
  enginePromise = loadEngine(createLumborEngine, wasmBytes);
  return enginePromise;
}

self.onmessage = async (event) => {
  const m = event.data;
  if (m.type === "load") {
    wasmBytes = new Uint8Array(m.wasm);
    startEngine().then(() => self.postMessage({ type: "ready" }), (e) => self.postMessage({ type: "ready", failure: String(e) }));
    return;
  }
  if (m.type !== "analyse") return;
  try {
    const engine = await enginePromise;
    const r = analyse(engine, m.input, { names: m.names, epoch: m.epoch });
    const decoder = new TextDecoder();
    self.postMessage(
      { type: "analysed", id: m.id, report: r.report, plot: r.plot, log: r.log, json: decoder.decode(r.json), page: decoder.decode(r.page),
        console: decoder.decode(r.console), runEnd: r.runEnd, code: r.code },
      [r.report.buffer, r.plot.buffer, r.log.buffer]);
  } catch (e) {
    // A module that failed in a way it could not catch is not used again.
    startEngine();
    self.postMessage({ type: "analysed", id: m.id, failure: String(e && e.message ? e.message : e) });
  }
};
