// lumbor studio in a real browser: Debian's Chromium, headless, driven by
// puppeteer-core. The page is opened from disk as an engineer would open it;
// bundled examples are opened through its file chooser, edited in its forms,
// saved through its Save button, and what it shows is checked against the
// command line run on the same input.
// Usage: node studio_browser_test.js LUMBOR EXAMPLES_DIR WORK_DIR
"use strict";
const assert = require("assert");
const fs = require("fs");
const os = require("os");
const path = require("path");
const { execFileSync } = require("child_process");
const puppeteer = require("puppeteer-core");

const [host, examplesDir, workDir] = process.argv.slice(2).map((p) => path.resolve(p));
const PAGE_LIMIT_BYTES = 2 * 1024 * 1024;
const ANALYSIS_LIMIT_MS = 50;

fs.rmSync(workDir, { recursive: true, force: true });
fs.mkdirSync(workDir, { recursive: true });
const downloads = path.join(workDir, "downloads");
fs.mkdirSync(downloads);

function run(args, env) {
  return execFileSync(host, args, { encoding: "utf8", env: { ...process.env, ...env }, stdio: ["ignore", "pipe", "ignore"] });
}

// The command line's results of an input data file, as its JSON document.
function commandLineResults(inputPath, extra = []) {
  try {
    run([inputPath, "--out-dir", path.dirname(inputPath), "--json", "--quiet", ...extra]);
  } catch (e) {
    // An input error still writes its document.
  }
  return JSON.parse(fs.readFileSync(inputPath.replace(/\.dat$/, ".json"), "utf8"));
}

function largestMoment(problem, stations = problem.stations) {
  let best = null;
  for (const s of stations) if (best === null || Math.abs(s.moment) > Math.abs(best)) best = s.moment;
  return best;
}

const tests = [];
function test(name, body) {
  tests.push({ name, body });
}

(async () => {
  const studio = path.join(workDir, "lumbor-studio.html");
  const said = run(["studio", "-o", studio]);
  assert.match(said, /lumbor studio written to/);
  const pageBytes = fs.statSync(studio).size;
  console.log(`page: ${(pageBytes / 1024).toFixed(0)} KiB (limit ${PAGE_LIMIT_BYTES / 1024} KiB)`);
  assert.ok(pageBytes < PAGE_LIMIT_BYTES, "the page with the engine is under 2 MB");

  const profile = fs.mkdtempSync(path.join(os.tmpdir(), "lumbor-studio-profile-"));
  const browser = await puppeteer.launch({
    executablePath: "/usr/bin/chromium",
    headless: true,
    userDataDir: profile,
    args: ["--headless", "--no-sandbox", "--disable-gpu", "--disable-quic", "--no-first-run",
      "--disable-background-networking", "--disable-component-update", "--disable-sync"],
  });
  let failures = 0;
  try {
    const page = await browser.newPage();
    await page.setViewport({ width: 1900, height: 1000 });
    // The page works with no network: every request but its own file fails.
    const requests = [];
    await page.setRequestInterception(true);
    page.on("request", (r) => {
      requests.push(r.url());
      if (r.url().startsWith("file:") || r.url().startsWith("blob:") || r.url().startsWith("data:")) r.continue();
      else r.abort();
    });
    const cdp = await page.createCDPSession();
    await cdp.send("Browser.setDownloadBehavior", { behavior: "allow", downloadPath: downloads });

    const status = async () => JSON.parse(await page.$eval("#studio-status", (e) => e.textContent));
    // Waits until the page has analysed the input after `after` analyses.
    async function analysed(after) {
      await page.waitForFunction(
        (n) => {
          const s = JSON.parse(document.getElementById("studio-status").textContent);
          return s.state === "done" && s.analyses > n;
        },
        { timeout: 30000 }, after);
      return status();
    }
    async function openExample(file) {
      const before = (await status()).analyses || 0;
      const chooser = await page.$("#open-file");
      await chooser.uploadFile(file);
      return analysed(before);
    }
    // Types `value` into field `name` of the record form of record `recordName`.
    async function editField(recordName, name, value) {
      const before = (await status()).analyses;
      const selector = `fieldset.record[data-name="${recordName}"] input[name="${name}"]`;
      const input = await page.$(selector);
      assert.ok(input, "a form field " + selector);
      await input.click({ clickCount: 3 });
      await page.keyboard.press("Backspace");
      await input.type(value);
      return analysed(before);
    }
    async function savedFile(name) {
      const target = path.join(downloads, name);
      fs.rmSync(target, { force: true });
      await page.click("#save-file");
      for (let i = 0; i < 100 && !fs.existsSync(target); i++) await new Promise((r) => setTimeout(r, 100));
      await new Promise((r) => setTimeout(r, 200));
      return fs.readFileSync(target);
    }

    await page.goto("file://" + studio);
    let s = await analysed(0);
    assert.deepStrictEqual(s.errors, [], "no script fails");
    assert.strictEqual(s.run_end, "finished", "the wall a new page starts from is analysed");

    test("an example edited in its form follows the command line", async () => {
      const example = path.join(examplesDir, "cantilever-sheet-pile-sand.dat");
      s = await openExample(example);
      assert.strictEqual(s.run_end, "finished");
      const before = s.largest_moment[0];
      const pixelsBefore = await page.evaluate(() => lumborStudio.chartPixels());
      await page.screenshot({ path: path.join(workDir, "studio-before-edit.png") });
      // The excavation 12 in (1 ft) higher: HFREE of the wall-and-water record.
      s = await editField("WALL_AND_WATER", "HFREE", "168.0");
      assert.strictEqual(s.run_end, "finished");
      assert.notStrictEqual(s.largest_moment[0], before, "the moment follows the edit");
      const titles = s.charts.map((c) => c.title);
      for (const t of ["Deflection", "Bending moment", "Shear", "Soil reaction", "p-y curves"]) {
        assert.ok(titles.includes(t), "a chart " + t + " among " + titles);
      }
      const pixels = await page.evaluate(() => lumborStudio.chartPixels());
      for (const c of pixels) assert.ok(c.pixels > 50, "the lines of " + c.title + " are drawn again");
      assert.notDeepStrictEqual(pixels, pixelsBefore, "the charts are drawn again");

      // The file saved is the example with that one value changed.
      const saved = await savedFile("cantilever-sheet-pile-sand.dat");
      const expected = fs.readFileSync(example, "latin1").replace(
        "180.0 12.0 12.0 1000.0 1000.0", "168.0 12.0 12.0 1000.0 1000.0");
      assert.strictEqual(saved.toString("latin1"), expected);

      // The command line on the saved file: the same largest moment, and the
      // page shows it in display units as the command line gives them, to the
      // decimals the summary writes.
      const edited = path.join(workDir, "edited-sand.dat");
      fs.writeFileSync(edited, saved);
      const cliProblem = commandLineResults(edited, ["--units", "display"]).problems[0];
      const cli = largestMoment(cliProblem);
      assert.strictEqual(s.largest_moment[0], cli);
      const cliShown = largestMoment(cliProblem, cliProblem.display.stations);
      const shown = await page.$$eval("#charts table.summary tr", (rows) =>
        rows.map((r) => r.textContent).find((t) => t.startsWith("Largest moment")));
      const written = /Largest moment\s*(-?\d+(?:\.(\d+))?) (\S+)/.exec(shown);
      assert.ok(written, "a largest moment in the summary: " + shown);
      assert.strictEqual(written[3], cliProblem.display.units.moment, "the moment's display unit");
      const half = 0.5 * Math.pow(10, -(written[2] || "").length);
      assert.ok(Math.abs(Number(written[1]) - cliShown) <= half * (1 + 1e-9), `shown ${shown}, command line ${cliShown}`);
      // A text view line carries its record.
      // Line 17 of the file holds the wall-and-water record.
      const grammar = JSON.parse(fs.readFileSync(path.join(examplesDir, "..", "input", "grammar.json"), "utf8"));
      const note = await page.$eval("#line-notes .note:nth-child(17)", (e) => e.textContent);
      assert.strictEqual(note, grammar.records.WALL_AND_WATER.label);
      await page.screenshot({ path: path.join(workDir, "studio-after-edit.png") });
    });

    test("a file opened and saved unedited comes back byte for byte", async () => {
      // Windows line ends, a title in an old code page (not UTF-8), no end of line at the end.
      const body = fs.readFileSync(path.join(examplesDir, "cantilever-sheet-pile-sand.dat"), "latin1")
        .split("\n").slice(1).join("\r\n").replace(/\r\n$/, "");
      const original = Buffer.from("CANTILEVER \xc9CRAN IN SAND\r\n" + body, "latin1");
      const file = path.join(workDir, "old-code-page.dat");
      fs.writeFileSync(file, original);
      s = await openExample(file);
      assert.strictEqual(s.run_end, "finished");
      assert.ok((await savedFile("old-code-page.dat")).equals(original));
    });

    test("an input error is shown next to its record", async () => {
      await openExample(path.join(examplesDir, "cantilever-sheet-pile.dat"));
      s = await editField("CONTROL1", "IUNIT", "7");
      assert.strictEqual(s.run_end, "input_error");
      const message = await page.$eval('fieldset.record[data-name="CONTROL1"] .record-message', (e) => e.textContent);
      assert.match(message, /NEITHER 1 \(ENGLISH\) NOR 2 \(SI\) AT LINE 2/);
      const listed = await page.$eval("#messages li.error", (e) => e.textContent);
      assert.match(listed, /control record 1 \(line 2\)/);
      await page.screenshot({ path: path.join(workDir, "studio-input-error.png") });
    });

    test("a stage tab switches the charts", async () => {
      s = await openExample(path.join(examplesDir, "staged-excavation-tied.dat"));
      assert.ok(s.tabs.length >= 3, "a tab for each stage: " + s.tabs);
      const first = await page.evaluate(() => lumborStudio.chartPixels());
      const tabs = await page.$$("nav#tabs button.tab");
      await tabs[2].click();
      await page.waitForFunction(() => JSON.parse(document.getElementById("studio-status").textContent).tab === 2);
      const third = await page.evaluate(() => lumborStudio.chartPixels());
      assert.ok(third.length > 0 && third.every((c) => c.pixels > 50));
      const moments = s.largest_moment;
      assert.notStrictEqual(moments[0], moments[2]);
      const caption = await page.$eval("#charts h2", (e) => e.textContent);
      assert.match(caption, /Stage 3/);
      assert.notDeepStrictEqual(first, third);
      await page.screenshot({ path: path.join(workDir, "studio-stages.png") });
      // The last tab: the envelopes over the stages and the tie-back forces stage by stage.
      assert.strictEqual(s.tabs[s.tabs.length - 1], "Envelopes");
      await (await page.$$("nav#tabs button.tab"))[s.tabs.length - 1].click();
      await page.waitForFunction((n) => JSON.parse(document.getElementById("studio-status").textContent).tab === n, {}, s.tabs.length - 1);
      const envelopes = await status();
      const titles = envelopes.charts.map((c) => c.title);
      for (const t of ["Deflection envelope", "Moment envelope", "Tie-back force, horizontal"]) {
        assert.ok(titles.includes(t), "a chart " + t + " among " + titles);
      }
      assert.ok(await page.$("#charts table#tie-back-stages"), "the tie-back forces by stage");
      for (const c of await page.evaluate(() => lumborStudio.chartPixels())) assert.ok(c.pixels > 50, "the lines of " + c.title);
      await page.screenshot({ path: path.join(workDir, "studio-envelopes.png") });
    });

    test("every bundled example is analysed in the page in under 50 ms", async () => {
      const rows = [];
      for (const name of fs.readdirSync(examplesDir).filter((f) => f.endsWith(".dat")).sort()) {
        const file = path.join(examplesDir, name);
        s = await openExample(file);
        // Again twice, by a blank typed at the end of the text: the engine's code is warm.
        for (let i = 0; i < 2; i++) {
          const before = s.analyses;
          await page.focus("#input-text");
          await page.keyboard.press("End");
          await page.keyboard.down("Control");
          await page.keyboard.press("End");
          await page.keyboard.up("Control");
          await page.keyboard.type(" ");
          s = await analysed(before);
        }
        const page_ms = Math.min(...s.timings_ms.slice(-2));
        const t0 = process.hrtime.bigint();
        run([file, "--out-dir", workDir, "--quiet"]);
        const native_ms = Number(process.hrtime.bigint() - t0) / 1e6;
        rows.push({ name, page_ms: +page_ms.toFixed(1), native_process_ms: +native_ms.toFixed(1) });
      }
      console.table(rows);
      fs.writeFileSync(path.join(workDir, "timings.json"), JSON.stringify(rows, null, 1));
      // Timings mean little on a machine busy with more than it has processors
      // for (the command itself then takes a hundred times its usual time).
      // The one-minute load lags behind a burst of parallel tests; the command's
      // own time (about a millisecond of work) tells of one at once.
      const load = os.loadavg()[0];
      const slowest_native = Math.max(...rows.map((r) => r.native_process_ms));
      if (load > os.cpus().length || slowest_native > 50) {
        console.log(`timings not held to ${ANALYSIS_LIMIT_MS} ms: the machine is loaded (load ${load.toFixed(1)} on ${os.cpus().length} processors, the command took up to ${slowest_native.toFixed(1)} ms)`);
        return;
      }
      for (const r of rows) assert.ok(r.page_ms < ANALYSIS_LIMIT_MS, `${r.name}: ${r.page_ms} ms in the page`);
    });

    for (const t of tests) {
      try {
        await t.body();
        console.log("ok   " + t.name);
      } catch (e) {
        failures++;
        console.log("FAIL " + t.name + "\n     " + String(e && e.stack ? e.stack : e).replace(/\n/g, "\n     "));
        await page.screenshot({ path: path.join(workDir, "failure-" + failures + ".png") });
      }
    }
    s = await status();
    if (s.errors.length > 0) {
      failures++;
      console.log("FAIL the page's scripts failed: " + s.errors.join("; "));
    }
    const outside = requests.filter((u) => !/^(file|blob|data):/.test(u));
    if (outside.length > 0) {
      failures++;
      console.log("FAIL the page asked the network for " + outside.join(", "));
    }
  } finally {
    await browser.close();
    fs.rmSync(profile, { recursive: true, force: true });
  }
  if (failures > 0) process.exit(1);
  console.log("all studio tests passed");
})().catch((e) => {
  console.error(e);
  process.exit(1);
});
