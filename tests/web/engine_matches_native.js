// The engine compiled to WebAssembly writes, for every bundled example, the
// same report, plot data, iteration log and results document as the command
// line, byte for byte (the report header's instant fixed for both), and the
// display data the studio draws from is the data of the command's results page.
// Usage: node engine_matches_native.js LUMBOR ENGINE_JS EXAMPLES_DIR WORK_DIR
"use strict";
const fs = require("fs");
const path = require("path");
const { execFileSync } = require("child_process");
const { loadEngine, analyse } = require("../../web/engine_call.js");

const [host, engineJs, examplesDir, workDir] = process.argv.slice(2);
const EPOCH = 1765800000;  // 2025-12-15 12:00:00 UTC

function firstDifference(a, b) {
  const la = a.toString("latin1").split("\n");
  const lb = b.toString("latin1").split("\n");
  for (let i = 0; i < Math.max(la.length, lb.length); i++) {
    if (la[i] !== lb[i]) return `line ${i + 1}:\n  native: ${JSON.stringify(la[i])}\n  wasm:   ${JSON.stringify(lb[i])}`;
  }
  return "(lengths differ)";
}

(async () => {
  const engine = await loadEngine(require(path.resolve(engineJs)), fs.readFileSync(engineJs.replace(/\.js$/, ".wasm")));
  fs.mkdirSync(workDir, { recursive: true });
  const examples = fs.readdirSync(examplesDir).filter((f) => f.endsWith(".dat")).sort();
  if (examples.length === 0) throw new Error("no bundled examples in " + examplesDir);
  let failures = 0;
  for (const name of examples) {
    const input = path.resolve(examplesDir, name);
    const stem = path.join(path.resolve(workDir), name.replace(/\.dat$/, ""));
    try {
      execFileSync(host, [input, "--out-dir", path.resolve(workDir), "--json", "--quiet"],
        { env: { ...process.env, SOURCE_DATE_EPOCH: String(EPOCH) }, stdio: "ignore" });
    } catch (e) {
      // An example that ends on an input error still writes its files.
    }
    const run = analyse(engine, fs.readFileSync(input), {
      names: [input, stem + ".out", stem + ".plt", stem + ".log", stem + ".json"],
      epoch: EPOCH,
    });
    for (const [ext, key] of [[".out", "report"], [".plt", "plot"], [".log", "log"], [".json", "json"]]) {
      const native = fs.readFileSync(stem + ext);
      if (!native.equals(Buffer.from(run[key]))) {
        failures++;
        console.log(`${name}: the ${key} differs at ${firstDifference(native, Buffer.from(run[key]))}`);
      }
    }
    // The results page apart: the document would name it among the run's files.
    const pageDir = path.join(path.resolve(workDir), "page");
    fs.mkdirSync(pageDir, { recursive: true });
    try {
      execFileSync(host, [input, "--out-dir", pageDir, "--html", "--quiet"], { stdio: "ignore" });
    } catch (e) {
      // As above.
    }
    const page = fs.readFileSync(path.join(pageDir, name.replace(/\.dat$/, ".html")), "utf8");
    const inPage = /<script type="application\/json" id="results-data">([^<]*)<\/script>/.exec(page);
    const drawn = JSON.stringify(JSON.parse(new TextDecoder().decode(run.page)));
    if (!inPage || JSON.stringify(JSON.parse(inPage[1])) !== drawn) {
      failures++;
      console.log(`${name}: the display data differs from the results page's`);
    }
    console.log(`${name}: compared (${run.runEnd})`);
  }
  if (failures > 0) {
    console.log(`${failures} texts differ`);
    process.exit(1);
  }
  console.log(`all ${examples.length} examples alike`);
})().catch((e) => {
  console.error(e);
  process.exit(1);
});
