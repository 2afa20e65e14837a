// Calls the engine compiled to WebAssembly: one analysis of the bytes of an
// input data file, handing back the texts a run writes. Shared by the
// studio's worker and by the tests that run the engine under node.
"use strict";

// The texts of a run, by the number the engine's entry knows them by; "page"
// is the compact display data the results page's charts are drawn from.
const ENGINE_TEXTS = ["report", "plot", "log", "json", "console", "runEnd", "page"];

function loadEngine(createLumborEngine, wasmBytes) {
  return createLumborEngine({ wasmBinary: wasmBytes, print: () => {}, printErr: () => {} });
}

// `input`: the bytes of the input data file (Uint8Array). `names`: the input,
// report, plot-data, log and JSON names the report header and the document
// show. `epoch`: seconds after 1970 for the header's instant, or null for the
// local clock. The texts come back as byte arrays, but the results document
// and the run's end, which are parsed.
function analyse(engine, input, { names, epoch }) {
  const encoder = new TextEncoder();
  const nameBytes = encoder.encode(names.map((n) => n.replace(/\n/g, " ")).join("\n") + "\n\0");
  const inputAt = engine._malloc(Math.max(1, input.length));
  const namesAt = engine._malloc(nameBytes.length);
  let run = 0;
  try {
    engine.HEAPU8.set(input, inputAt);
    engine.HEAPU8.set(nameBytes, namesAt);
    run = engine._lumbor_studio_run(inputAt, input.length, namesAt, epoch === null ? 0 : 1, epoch === null ? 0 : epoch);
    if (run === 0) throw new Error("the engine ran out of memory");
    const result = { code: engine._lumbor_studio_code(run) };
    ENGINE_TEXTS.forEach((key, which) => {
      const at = engine._lumbor_studio_text(run, which);
      const size = engine._lumbor_studio_text_size(run, which);
      // Copied out: the engine's memory may move as it grows.
      result[key] = engine.HEAPU8.slice(at, at + size);
    });
    result.runEnd = new TextDecoder().decode(result.runEnd);
    return result;
  } finally {
    if (run !== 0) engine._lumbor_studio_free(run);
    engine._free(namesAt);
    engine._free(inputAt);
  }
}

if (typeof module !== "undefined") module.exports = { loadEngine, analyse, ENGINE_TEXTS };
