// Draws the results of a lumbor run, held in the page as JSON (#results-data),
// with uPlot: per problem the station results against depth, the earth-pressure
// profile, p-y curves at a few depths and the convergence history; for a staged
// run the envelopes. When done it writes what it drew into #render-status, for
// the browser test and for anyone who wants to check the page.
//
// The studio page draws with the same functions, one problem or the envelopes
// at a time, through window.lumborCharts.
(function () {
  "use strict";
  const status = { state: "drawing", charts: [], errors: window.__lumborErrors || [] };
  // The document drawn and the element drawn into: the page's own, or those
  // the studio hands over with each analysis.
  let doc = null;
  let main = null;
  let charts = [];

  const COLOURS = ["#1f5fa8", "#c0392b", "#2e8b57", "#8e44ad", "#d35400", "#16a085"];
  const MARKS = { excavation: "#7a4f1d", water: "#1f8fd6", tieback: "#b0006e", restraint: "#555555" };

  function el(tag, cls, text) {
    const e = document.createElement(tag);
    if (cls) e.className = cls;
    if (text !== undefined) e.textContent = text;
    return e;
  }
  function num(v) {
    if (v === null || v === undefined) return "—";
    const a = Math.abs(v);
    return a !== 0 && (a < 1e-3 || a >= 1e6) ? v.toExponential(3) : String(+v.toPrecision(4));
  }

  // Horizontal lines across a depth chart: excavation, water tables, supports.
  function depthMarks(marks) {
    return {
      hooks: {
        draw: [
          (u) => {
            const ctx = u.ctx;
            const { left, width } = u.bbox;
            ctx.save();
            ctx.font = 11 * devicePixelRatio + "px sans-serif";
            // Marks at one depth share one label.
            const labels = new Map();
            for (const m of marks) {
              if (m.depth === null || m.depth === undefined) continue;
              labels.set(m.depth, labels.has(m.depth) ? labels.get(m.depth) + ", " + m.label : m.label);
            }
            for (const m of marks) {
              if (m.depth === null || m.depth === undefined) continue;
              const y = u.valToPos(m.depth, "x", true);
              if (!(y >= u.bbox.top && y <= u.bbox.top + u.bbox.height)) continue;
              ctx.strokeStyle = m.colour;
              ctx.fillStyle = m.colour;
              ctx.lineWidth = devicePixelRatio;
              ctx.setLineDash(m.dash || []);
              ctx.beginPath();
              ctx.moveTo(left, y);
              ctx.lineTo(left + width, y);
              ctx.stroke();
              const label = labels.get(m.depth);
              if (label === undefined) continue;
              labels.delete(m.depth);
              ctx.fillText(label, left + width - ctx.measureText(label).width - 4, y - 3);
            }
            ctx.restore();
          },
        ],
      },
    };
  }

  function problemMarks(p) {
    const u = p.units;
    const marks = [{ depth: p.excavation_depth, label: "excavation", colour: MARKS.excavation, dash: [6, 3] }];
    if (p.water_table_behind !== null) marks.push({ depth: p.water_table_behind, label: "water behind", colour: MARKS.water, dash: [2, 3] });
    if (p.water_table_in_front !== null) marks.push({ depth: p.water_table_in_front, label: "water in front", colour: MARKS.water, dash: [2, 3] });
    for (const tb of p.tie_backs) marks.push({ depth: tb.depth, label: "tie back " + tb.number, colour: MARKS.tieback });
    const seen = new Set();
    for (const r of p.restraints) {
      if (seen.has(r.depth)) continue;
      seen.add(r.depth);
      marks.push({ depth: r.depth, label: "restraint", colour: MARKS.restraint, dash: [1, 2] });
    }
    void u;
    return marks;
  }

  function chartBox(parent, title) {
    const box = el("figure", "chart");
    box.appendChild(el("figcaption", null, title));
    parent.appendChild(box);
    return box;
  }

  function record(u, title, kind) {
    charts.push({ u, title, kind });
  }

  // A chart of values against depth, depth increasing downward.
  function depthChart(parent, title, depthLabel, valueLabel, depths, series, marks) {
    const box = chartBox(parent, title);
    const opts = {
      width: 420,
      height: 460,
      scales: { x: { time: false, ori: 1, dir: -1 }, y: { ori: 0, dir: 1 } },
      axes: [
        { scale: "x", side: 3, label: depthLabel },
        { scale: "y", side: 2, label: valueLabel, space: 60 },
      ],
      series: [{ label: depthLabel, value: (u, v) => num(v) }].concat(
        series.map((s, i) => ({
          label: s.label,
          stroke: s.colour || COLOURS[i % COLOURS.length],
          width: 2,
          dash: s.dash,
          points: { show: false },
          value: (u, v) => num(v),
        })),
      ),
      legend: { live: true },
      cursor: { drag: { x: false, y: false } },
      plugins: marks ? [depthMarks(marks)] : [],
    };
    const u = new uPlot(opts, [depths].concat(series.map((s) => s.values)), box);
    record(u, title, "depth");
    return u;
  }

  function xyChart(parent, title, xLabel, yLabel, xs, series) {
    const box = chartBox(parent, title);
    const opts = {
      width: 420,
      height: 320,
      scales: { x: { time: false } },
      axes: [{ label: xLabel }, { label: yLabel }],
      series: [{ label: xLabel, value: (u, v) => num(v) }].concat(
        series.map((s, i) => ({
          label: s.label,
          stroke: COLOURS[i % COLOURS.length],
          width: 2,
          spanGaps: true,
          points: { show: s.points !== false, size: 5 },
          value: (u, v) => num(v),
        })),
      ),
      legend: { live: true },
    };
    const u = new uPlot(opts, [xs].concat(series.map((s) => s.values)), box);
    record(u, title, "xy");
    return u;
  }

  function summaryTable(parent, p) {
    const u = p.units;
    const t = el("table", "summary");
    const add = (label, value) => {
      const tr = el("tr");
      tr.appendChild(el("th", null, label));
      tr.appendChild(el("td", null, value));
      t.appendChild(tr);
    };
    add("Outcome", (p.outcome || "not solved").replace(/_/g, " "));
    add("Iterations", String(p.iterations));
    const largest = (column, unit) => {
      let best = null;
      for (const s of p.stations) if (best === null || Math.abs(s[column]) > Math.abs(best[column])) best = s;
      if (best) add("Largest " + column, num(best[column]) + " " + unit + " at " + num(best.depth) + " " + u.depth);
    };
    largest("deflection", u.length);
    largest("moment", u.moment);
    largest("shear", u.force);
    for (const tb of p.tie_backs) {
      if (tb.force_per_tie_back !== undefined) {
        add("Tie back " + tb.number + " at " + num(tb.depth) + " " + u.depth,
            num(tb.force_per_tie_back) + " " + u.force + " per tie back, " +
            num(tb.horizontal_force_per_station) + " " + u.force + " horizontal per station");
      }
    }
    parent.appendChild(t);
  }

  function drawProblem(p) {
    const u = p.units;
    const section = el("section", "problem");
    section.appendChild(el("h2", null, "Problem " + p.number + ": " + p.heading));
    summaryTable(section, p);
    for (const m of p.messages) section.appendChild(el("p", "message " + m.kind, m.text));
    main.appendChild(section);
    const grid = el("div", "charts");
    section.appendChild(grid);
    const depthLabel = "Depth (" + u.depth + ")";
    const marks = problemMarks(p);
    if (p.stations.length > 0) {
      const depths = p.stations.map((s) => s.depth);
      const col = (c) => p.stations.map((s) => s[c]);
      depthChart(grid, "Deflection", depthLabel, "Deflection (" + u.length + ")", depths, [{ label: "deflection", values: col("deflection") }], marks);
      depthChart(grid, "Bending moment", depthLabel, "Moment (" + u.moment + ")", depths, [{ label: "moment", values: col("moment") }], marks);
      depthChart(grid, "Shear", depthLabel, "Shear (" + u.force + ")", depths, [{ label: "shear", values: col("shear") }], marks);
      depthChart(grid, "Soil reaction", depthLabel, "Soil reaction (" + u.force_per_length + ")", depths, [{ label: "soil reaction", values: col("soil_reaction") }], marks);
    }
    if (p.earth_pressure.length > 1) {
      const rows = p.earth_pressure.slice().sort((a, b) => a.depth - b.depth);
      depthChart(grid, "Earth pressure", depthLabel, "Load per depth (" + u.force_per_length + ")",
        rows.map((r) => r.depth), [{ label: "net load per depth", values: rows.map((r) => r.load_per_depth) }], marks);
    }
    const curves = p.py_curves.filter((c) => c.points.length >= 2);
    if (curves.length > 0) {
      const count = Math.min(5, curves.length);
      const picked = [];
      for (let i = 0; i < count; i++) picked.push(curves[Math.round((i * (curves.length - 1)) / Math.max(1, count - 1))]);
      const unique = [...new Set(picked)];
      const aligned = uPlot.join(unique.map((c) => [c.points.map((q) => q[0]), c.points.map((q) => q[1])]));
      xyChart(grid, "p-y curves", "y (" + u.length + ")", "p per station (" + u.force + ")", aligned[0],
        unique.map((c, i) => ({ label: "station " + c.station + ", " + num(c.depth) + " " + u.depth, values: aligned[i + 1] })));
    }
    if (p.history.length > 0) {
      xyChart(grid, "Convergence", "iteration", "largest change (" + u.length + ")",
        p.history.map((h) => h.iteration), [{ label: "largest change", values: p.history.map((h) => h.largest_change) }]);
    }
  }

  function drawEnvelopes(env) {
    const first = doc.problems.find((p) => p.number === env.stages[0]);
    const u = first.units;
    const section = el("section", "problem");
    section.appendChild(el("h2", null, "Envelopes over stages " + env.stages.join(", ")));
    if (env.stages_on_another_grid.length > 0) {
      section.appendChild(el("p", "message warning", "Stages on another station grid, left out: " + env.stages_on_another_grid.join(", ")));
    }
    main.appendChild(section);
    const grid = el("div", "charts");
    section.appendChild(grid);
    const depths = env.stations.map((s) => s.depth);
    const depthLabel = "Depth (" + u.depth + ")";
    const marks = [{ depth: first.excavation_depth, label: "excavation (stage " + first.number + ")", colour: MARKS.excavation, dash: [6, 3] }];
    for (const [column, title, unit] of [["deflection", "Deflection envelope", u.length], ["moment", "Moment envelope", u.moment], ["shear", "Shear envelope", u.force]]) {
      depthChart(grid, title, depthLabel, title.split(" ")[0] + " (" + unit + ")", depths, [
        { label: "largest", values: env.stations.map((s) => s[column].max), colour: COLOURS[1] },
        { label: "smallest", values: env.stations.map((s) => s[column].min), colour: COLOURS[0] },
      ], marks);
    }
  }

  // Pixels of a series' own colour: a chart whose lines were not drawn has none.
  function seriesPixels(u) {
    const ctx = u.ctx;
    const img = ctx.getImageData(0, 0, ctx.canvas.width, ctx.canvas.height).data;
    const wanted = u.series.slice(1).map((s) => {
      const c = typeof s.stroke === "function" ? s.stroke(u, 1) : s.stroke;
      return [parseInt(c.slice(1, 3), 16), parseInt(c.slice(3, 5), 16), parseInt(c.slice(5, 7), 16)];
    });
    let count = 0;
    for (let i = 0; i < img.length; i += 4) {
      for (const w of wanted) {
        if (Math.abs(img[i] - w[0]) < 24 && Math.abs(img[i + 1] - w[1]) < 24 && Math.abs(img[i + 2] - w[2]) < 24 && img[i + 3] > 200) {
          count++;
          break;
        }
      }
    }
    return count;
  }

  function finish() {
    for (const c of charts) {
      const points = c.u.data.slice(1).reduce((n, s) => n + s.filter((v) => v !== null && Number.isFinite(v)).length, 0);
      status.charts.push({ title: c.title, points, pixels: seriesPixels(c.u) });
    }
    status.state = "done";
    document.getElementById("render-status").textContent = JSON.stringify(status);
  }

  window.lumborCharts = {
    // Draws problem `p` of `document_` (or its envelopes) into `container`;
    // returns the charts drawn, each with its uPlot object `u` and title.
    drawProblem(document_, p, container) {
      doc = document_;
      main = container;
      charts = [];
      drawProblem(p);
      return charts;
    },
    drawEnvelopes(document_, container) {
      doc = document_;
      main = container;
      charts = [];
      drawEnvelopes(document_.envelopes);
      return charts;
    },
    seriesPixels,
    number: num,
  };
  const data = document.getElementById("results-data");
  if (!data) return;
  doc = JSON.parse(data.textContent);
  main = document.getElementById("results");

  try {
    const files = doc.files;
    document.getElementById("run-end").textContent =
      "Run: " + doc.run.end.replace(/_/g, " ") + (doc.run.error ? " — " + doc.run.error : "") +
      (doc.run.stop_code !== undefined ? " (stop code " + (doc.run.stop_code || "none") + ")" : "");
    document.getElementById("input-file").textContent = files.input;
    for (const p of doc.problems) drawProblem(p);
    if (doc.envelopes) drawEnvelopes(doc.envelopes);
  } catch (e) {
    status.errors.push(String(e && e.stack ? e.stack : e));
  }
  // uPlot draws on the next animation frame.
  requestAnimationFrame(() => requestAnimationFrame(() => {
    try {
      finish();
    } catch (e) {
      status.errors.push(String(e));
      document.getElementById("render-status").textContent = JSON.stringify(status);
    }
  }));
})();
