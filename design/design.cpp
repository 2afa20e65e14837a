#include "design/design.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <limits>
#include <thread>
#include <utility>

#include "common/limits.h"
#include "engine/memory_run.h"

namespace lumbor::design {
namespace {

// Factors are handled as whole hundredths, so that the search meets the same
// factor again exactly and its steps are the step of the answer.
using Hundredths = int;
constexpr Hundredths kUnity = 100;
constexpr Hundredths kLargest = static_cast<Hundredths>(kLargestFactor * 100);
constexpr Hundredths kSmallest = static_cast<Hundredths>(kSmallestFactor * 100);
// The step of the factors that only draw the embedment search.
constexpr Hundredths kChartStep = 10;

double factor(Hundredths k) { return k / 100.0; }

// Whether each problem of one run had a solution, and why a run that ended
// early did.
struct Trial {
  std::vector<bool> solved;
  std::vector<bool> reduced;  // the adjusted run reduced the problem's soil layers
  std::string note;
};

class Runner {
 public:
  explicit Runner(std::string_view input) : input_(input) {}

  engine::MemoryRunResult run(const engine::ProblemAdjustment& adjustment,
                              std::vector<engine::ProblemFacts>* facts) {
    ++runs_;
    engine::MemoryRunRequest request;
    request.input = input_;
    request.instant = engine::AnalysisInstant::fixed(0);
    request.adjustment = &adjustment;
    request.facts = facts;
    return engine::run_in_memory(request);
  }

  engine::MemoryRunResult run_as(const engine::MemoryRunRequest& request) {
    ++runs_;
    return engine::run_in_memory(request);
  }

  Trial trial(const engine::ProblemAdjustment& adjustment) {
    std::vector<engine::ProblemFacts> facts;
    const engine::MemoryRunResult result = run(adjustment, &facts);
    Trial t;
    for (const engine::ProblemRecord& p : result.outcome.record.problems) {
      t.solved.push_back(has_solution(p));
    }
    for (const engine::ProblemFacts& f : facts) t.reduced.push_back(f.strengths_reduced);
    if (result.outcome.end != engine::RunEnd::Finished) t.note = ended_how(result.outcome);
    return t;
  }

  // The trials of every wall length, by factor: a factor search at one length
  // and the embedment search share what either has run.
  std::map<Hundredths, Trial>& trials_at(int tip) { return trials_[tip]; }

  int runs() const { return runs_.load(); }

  static std::string ended_how(const engine::RunOutcome& outcome) {
    switch (outcome.end) {
      case engine::RunEnd::InputError:
        return outcome.text;
      case engine::RunEnd::Stopped:
        return outcome.text.empty() ? "THE RUN STOPPED"
                                    : "THE RUN STOPPED WITH CODE " + outcome.text;
      case engine::RunEnd::NegativeCount:
        return "THE RUN ENDED ON A NEGATIVE COUNT";
      default:
        return "THE RUN COULD NOT BE CARRIED OUT" +
               (outcome.text.empty() ? std::string() : ": " + outcome.text);
    }
  }

 private:
  std::string_view input_;
  // Counted from the threads that search lengths side by side.
  std::atomic<int> runs_ = 0;
  std::map<int, std::map<Hundredths, Trial>> trials_;
};

bool solved_at(const Trial& t, std::size_t problem) {
  return problem < t.solved.size() && t.solved[problem];
}

// What the reduction of a problem's strengths reaches, or why it has no factor.
std::string reach(const common::Control& c) {
  const bool pressure = c.KEP >= 2;
  const bool curves = c.KPYOP == 2;
  if (c.NWSEC <= 0) return "";
  if (pressure && curves) return "EARTH PRESSURE AND P-Y CURVES";
  if (pressure) return "EARTH PRESSURE ONLY: THE USER P-Y CURVES ARE NOT REDUCED";
  if (curves) return "P-Y CURVES ONLY: THE EARTH PRESSURE IS NOT GENERATED";
  return "";
}

// The problems whose strengths a reduction reaches.
std::vector<std::size_t> reducible(const std::vector<engine::ProblemFacts>& facts) {
  std::vector<std::size_t> out;
  for (std::size_t i = 0; i < facts.size(); ++i) {
    if (!reach(facts[i].control).empty()) out.push_back(i);
  }
  return out;
}

// A factor known to hold and one known not to, either perhaps unknown.
struct Bracket {
  std::optional<Hundredths> holds, fails;
};

// The searches of factors over one wall length: runs at factors kept by the
// factor, each telling every problem's outcome at once.
class FactorSearch {
 public:
  FactorSearch(Runner& runner, int tip)
      : runner_(runner), tip_(tip), trials_(runner.trials_at(tip)) {}
  // On the trials of its length taken beforehand, for a search in a thread of its own.
  FactorSearch(Runner& runner, int tip, std::map<Hundredths, Trial>& trials)
      : runner_(runner), tip_(tip), trials_(trials) {}

  const Trial& at(Hundredths k) {
    auto found = trials_.find(k);
    if (found != trials_.end()) return found->second;
    engine::ProblemAdjustment a;
    a.strength_divisor = factor(k);
    a.tip_increments = tip_;
    Trial t = runner_.trial(a);
    return trials_.emplace(k, std::move(t)).first->second;
  }
  void know(Hundredths k, Trial t) { trials_.emplace(k, std::move(t)); }

  // What the runs made so far tell of `holds`, without running more: the
  // largest factor at which it held below the smallest at which it failed.
  void bounds(const std::function<bool(const Trial&)>& holds, Bracket& out) const {
    for (const auto& [k, t] : trials_) {
      if (!holds(t) && (!out.fails || k < *out.fails)) out.fails = k;
    }
    for (const auto& [k, t] : trials_) {
      if (holds(t) && (!out.fails || k < *out.fails) && (!out.holds || k > *out.holds)) {
        out.holds = k;
      }
    }
  }

  // The largest factor for which `holds` (a predicate on a trial) is true,
  // bracketed from what is known and bisected to `step` hundredths. Assumes
  // that it holds below some factor and not above it.
  // `known` may add a factor known to hold and one known not to (taken from
  // other wall lengths), which start the bracket as trials would; the
  // smallest factor known not to hold is handed back in `fails`.
  StageFactor largest(const std::function<bool(const Trial&)>& holds, Hundredths step = 1,
                      Bracket known = {}, std::optional<Hundredths>* fails = nullptr) {
    StageFactor out;
    for (;;) {
      std::optional<Hundredths> hi = known.fails, lo;
      for (const auto& [k, t] : trials_) {
        if (!holds(t) && (!hi || k < *hi)) hi = k;
      }
      if (known.holds && (!hi || *known.holds < *hi)) lo = known.holds;
      for (const auto& [k, t] : trials_) {
        if (holds(t) && (!hi || k < *hi) && (!lo || k > *lo)) lo = k;
      }
      if (fails != nullptr) *fails = hi;
      if (!hi) {
        // Holds at every factor tried: go up.
        const Hundredths from = lo ? *lo : kUnity;
        if (from >= kLargest) {
          out.state = FactorState::AboveLargest;
          out.F = kLargestFactor;
          return out;
        }
        at(std::min(kLargest, lo ? std::max(from + 1, from * 3 / 2) : kUnity));
      } else if (!lo) {
        if (*hi <= kSmallest) {
          out.state = FactorState::BelowSmallest;
          out.F = kSmallestFactor;
          return out;
        }
        at(std::max(kSmallest, std::min(*hi - 1, *hi * 2 / 3)));
      } else if (*hi - *lo > step) {
        at((*hi + *lo) / 2);
      } else {
        out.state = FactorState::Found;
        out.F = factor(*lo);
        return out;
      }
    }
  }

 private:
  Runner& runner_;
  int tip_;
  std::map<Hundredths, Trial>& trials_;
};

// The wall section over depth `x` (internal length), as the stiffness of the
// wall takes it: the first section when x lies at or above its top, the last
// when at or below its bottom, else the first whose bottom is not above x.
// Returns the section and where x lies in it, 0 at its top and 1 at its bottom.
std::optional<std::pair<const common::WallSection*, double>> section_at(const common::Wall& wall,
                                                                        double x, int IUNIT) {
  if (wall.sections.empty()) return std::nullopt;
  const double d = IUNIT == 1 ? x / 12.0 : x;
  const auto place = [&](const common::WallSection& s) {
    const double span = s.XBOT - s.XTOP;
    const double t = span > 0.0 ? (d - s.XTOP) / span : 0.0;
    return std::make_pair(&s, std::clamp(t, 0.0, 1.0));
  };
  if (d <= wall.sections.front().XTOP) return place(wall.sections.front());
  if (d >= wall.sections.back().XBOT) return place(wall.sections.back());
  for (const common::WallSection& s : wall.sections) {
    if (s.XBOT >= d) return place(s);
  }
  return place(wall.sections.back());
}

std::vector<StageUtilisation> utilisation_of(const engine::RunRecord& record,
                                             const std::vector<engine::ProblemFacts>& facts,
                                             const std::map<int, double>& yield) {
  std::vector<StageUtilisation> out;
  for (std::size_t i = 0; i < facts.size() && i < record.problems.size(); ++i) {
    const engine::ProblemRecord& p = record.problems[i];
    const common::Wall& wall = facts[i].wall;
    StageUtilisation u;
    u.problem = p.number;
    u.solved = has_solution(p) && !p.stations.empty();
    if (u.solved) {
      double best = -1.0;
      bool by_utilisation = false;
      for (std::size_t s = 0; s < p.stations.size(); ++s) {
        const common::StationResult& r = p.stations[s];
        StationUtilisation su;
        su.station = static_cast<int>(s);
        su.X = r.X;
        su.M = r.M;
        const auto at = section_at(wall, r.X, p.IUNIT);
        if (at) {
          su.cross_section = at->first->ISEC;
          const int n = su.cross_section;
          if (n >= 1 && n <= static_cast<int>(wall.cross_sections.size())) {
            const common::CrossSection& cs = wall.cross_sections[static_cast<std::size_t>(n - 1)];
            const auto top = section_modulus(cs, p.IUNIT, false);
            const auto bottom = section_modulus(cs, p.IUNIT, true);
            if (top && bottom) su.S = *top + at->second * (*bottom - *top);
          }
        }
        if (su.S && *su.S > 0.0) {
          su.stress = su.M / *su.S;
          const auto fy = yield.find(su.cross_section);
          if (fy != yield.end()) su.utilisation = std::abs(*su.stress) / fy->second;
        }
        // The peak is the largest utilisation where there is one, else the
        // largest bending stress.
        if (su.utilisation && (!by_utilisation || *su.utilisation > best)) {
          best = *su.utilisation;
          by_utilisation = true;
          u.peak = static_cast<int>(s);
        } else if (!by_utilisation && su.stress && std::abs(*su.stress) > best) {
          best = std::abs(*su.stress);
          u.peak = static_cast<int>(s);
        }
        u.stations.push_back(su);
      }
    }
    out.push_back(std::move(u));
  }
  return out;
}

std::vector<TieBackForce> tie_back_forces(const engine::RunRecord& record,
                                          const std::vector<engine::ProblemFacts>& facts,
                                          const std::map<int, double>& capacity) {
  std::vector<TieBackForce> out;
  for (std::size_t i = 0; i < facts.size() && i < record.problems.size(); ++i) {
    const engine::ProblemRecord& p = record.problems[i];
    if (!has_solution(p)) continue;
    const std::vector<common::TieBack>& given = facts[i].tie_backs;
    for (std::size_t k = 0; k < p.tie_backs.size() && k < given.size(); ++k) {
      const common::TieBackResult& tb = p.tie_backs[k];
      TieBackForce f;
      f.problem = p.number;
      f.number = static_cast<int>(k) + 1;
      f.depth = tb.depth;
      f.prestress = given[k].PTB;
      // The force per tie back pulls the wall toward the backfill: its tendon
      // is in tension when the force is negative.
      f.force = -tb.Fa;
      f.change = f.force - f.prestress;
      const auto c = capacity.find(f.number);
      if (c != capacity.end()) {
        f.capacity = c->second;
        f.utilisation = f.force / c->second;
      }
      out.push_back(f);
    }
  }
  return out;
}

FactorOfSafety factor_of_safety(Runner& runner, const engine::RunRecord& base,
                                const std::vector<engine::ProblemFacts>& facts) {
  FactorOfSafety out;
  const int before = runner.runs();
  FactorSearch search(runner, 0);
  Trial given;
  for (const engine::ProblemRecord& p : base.problems) given.solved.push_back(has_solution(p));
  search.know(kUnity, given);
  const std::vector<std::size_t> defined = reducible(facts);
  for (std::size_t i = 0; i < base.problems.size(); ++i) {
    StageFactor f;
    f.problem = base.problems[i].number;
    const bool reduces = std::find(defined.begin(), defined.end(), i) != defined.end();
    if (!reduces) {
      f.state = FactorState::NotDefined;
      f.note = i < facts.size()
                   ? "NOT DEFINED: NO SOIL LAYERS GENERATE ITS EARTH PRESSURE OR P-Y CURVES"
                   : "NOT DEFINED: THE PROBLEM WAS NOT ANALYSED";
      out.stages.push_back(f);
      continue;
    }
    const StageFactor found = search.largest([i](const Trial& t) { return solved_at(t, i); });
    f.state = found.state;
    f.F = found.F;
    f.note = reach(facts[i].control);
    out.stages.push_back(f);
  }
  // A problem that the reduced runs left with its soil as given has no layers
  // to reduce.
  const Trial* reduced = nullptr;
  for (const auto& [k, t] : runner.trials_at(0)) {
    if (k != kUnity && !t.reduced.empty()) reduced = &t;
  }
  for (std::size_t i = 0; reduced != nullptr && i < out.stages.size(); ++i) {
    StageFactor& f = out.stages[i];
    if (f.state != FactorState::NotDefined && i < reduced->reduced.size() && !reduced->reduced[i]) {
      f = StageFactor{f.problem, FactorState::NotDefined, 0.0,
                      "NOT DEFINED: THE PROBLEM HAS NO SOIL LAYERS"};
    }
  }
  double smallest = std::numeric_limits<double>::infinity();
  for (const StageFactor& f : out.stages) {
    if (f.state != FactorState::NotDefined && f.F < smallest) {
      smallest = f.F;
      out.governing = f.problem;
    }
  }
  out.runs = runner.runs() - before;
  return out;
}

// The station of a depth given in the section unit, rounded to the nearest.
int station_of_section_depth(double depth, const common::Control& c) {
  const double x = c.IUNIT == 1 ? depth * 12.0 : depth;
  return static_cast<int>(std::lround(x / c.HINC));
}

Embedment embedment(Runner& runner, const std::vector<engine::ProblemFacts>& facts, double target) {
  Embedment out;
  out.target = target;
  const int before = runner.runs();
  const std::vector<std::size_t> defined = reducible(facts);
  if (defined.empty() || facts.empty()) {
    out.note =
        "NOT DEFINED: NO PROBLEM GENERATES ITS EARTH PRESSURE OR P-Y CURVES FROM SOIL LAYERS";
    return out;
  }
  // The tip may rise to one increment below the deepest excavation and below
  // the top of the last wall section; it may go down to the longest wall.
  int shortest = std::numeric_limits<int>::min();
  int longest = std::numeric_limits<int>::max();
  for (const engine::ProblemFacts& f : facts) {
    const common::Control& c = f.control;
    out.excavation = std::max(out.excavation, c.XEXC);
    int least = static_cast<int>(std::floor(c.XEXC / c.HINC)) + 1;
    if (!f.wall.sections.empty()) {
      least = std::max(least, station_of_section_depth(f.wall.sections.back().XTOP, c) + 1);
    }
    shortest = std::max(shortest, least - c.NINC);
    longest =
        std::min(longest, std::min(common::kMaxIncrements, kLongestWallRatio * c.NINC) - c.NINC);
  }
  const common::Control& first = facts.front().control;
  const Hundredths k_target = static_cast<Hundredths>(std::lround(target * 100.0));

  std::map<int, LengthTried> tried;
  const auto meets = [&](int d) {
    auto known = tried.find(d);
    if (known != tried.end()) return known->second.meets;
    const Trial& t = FactorSearch(runner, d).at(k_target);
    LengthTried l;
    l.tip_increments = d;
    l.length = (first.NINC + d) * first.HINC;
    l.meets =
        std::all_of(defined.begin(), defined.end(), [&](std::size_t i) { return solved_at(t, i); });
    l.note = t.note;
    tried.emplace(d, l);
    return l.meets;
  };

  std::optional<int> lo, hi;  // lo fails, hi meets
  if (shortest > 0) {
    out.note = "THE WALL AS GIVEN DOES NOT REACH ONE INCREMENT BELOW THE EXCAVATION";
  }
  int start = std::max(0, shortest);
  if (start > longest) {
    out.note = "NO WALL LENGTH CAN BE TRIED: THE EXCAVATION LIES BELOW THE LONGEST WALL";
    out.runs = runner.runs() - before;
    return out;
  }
  if (meets(start)) {
    hi = start;
    for (int step = 1;;) {
      const int d = std::max(*hi - step, shortest);
      if (d == *hi) break;
      if (meets(d)) {
        hi = d;
        step *= 2;
      } else {
        lo = d;
        break;
      }
    }
    if (!lo) out.shortest_allowed = true;
  } else {
    lo = start;
    for (int step = 1;;) {
      const int d = std::min(*lo + step, longest);
      if (d == *lo) break;
      if (meets(d)) {
        hi = d;
        break;
      }
      lo = d;
      step *= 2;
    }
  }
  if (hi && lo) {
    while (*hi - *lo > 1) {
      const int mid = *lo + (*hi - *lo) / 2;
      if (meets(mid)) {
        hi = mid;
      } else {
        lo = mid;
      }
    }
  }
  // The smallest factor over the stages at each length tried, for the chart
  // of the search to a tenth; at the length found and one increment
  // shorter to a hundredth. What the target told of each starts its bracket.
  // The answers are searched on their own runs alone; the lengths only drawn
  // start from what the runs of the wall as given tell as well: a wall that
  // holds at a factor holds at it when longer.
  const auto all_solved = [&](const Trial& t) {
    return std::all_of(defined.begin(), defined.end(),
                       [&](std::size_t i) { return solved_at(t, i); });
  };
  std::map<int, Bracket> found;  // by tip: the largest factor held, the smallest failed
  if (!runner.trials_at(0).empty()) {
    // The runs of the wall as given (those of the factor of safety, say).
    Bracket given;
    FactorSearch(runner, 0).bounds(all_solved, given);
    found[0] = given;
  }
  const auto is_answer = [&](int d) { return hi && (d == *hi || (lo && d == *lo)); };
  // The bracket a length drawn only starts from, out of the lengths searched before.
  const auto known_at = [&](int d) {
    Bracket known;
    for (const auto& [e, b] : found) {
      if (e <= d && b.holds && (!known.holds || *b.holds > *known.holds)) known.holds = b.holds;
      if (e >= d && b.fails && (!known.fails || *b.fails < *known.fails)) known.fails = b.fails;
    }
    if (known.holds && known.fails && *known.holds >= *known.fails) known = {};
    return known;
  };
  const auto search = [&](FactorSearch&& lengths, LengthTried& l, bool answer, Bracket known) {
    std::optional<Hundredths> fails;
    const StageFactor f = lengths.largest(all_solved, answer ? 1 : kChartStep, known, &fails);
    if (f.state == FactorState::Found || f.state == FactorState::AboveLargest) l.F = f.F;
    l.above_largest = f.state == FactorState::AboveLargest;
    Bracket b;
    if (l.F) b.holds = static_cast<Hundredths>(std::lround(*l.F * 100.0));
    b.fails = fails;
    return b;
  };
  // Every length is searched side by side with the others, each in a thread
  // of its own with its trials taken beforehand (the runs share nothing else).
  struct Drawn {
    int d;
    LengthTried* l;
    std::map<Hundredths, Trial>* trials;
    bool answer;
    Bracket known;
  };
  std::vector<Drawn> drawn;
  for (auto& [d, l] : tried) {
    const bool answer = is_answer(d);
    drawn.push_back({d, &l, &runner.trials_at(d), answer, answer ? Bracket{} : known_at(d)});
  }
  const std::size_t threads =
      std::min<std::size_t>(drawn.size(), std::max(1u, std::thread::hardware_concurrency()));
  std::atomic<std::size_t> next = 0;
  const auto work = [&] {
    for (std::size_t i = next++; i < drawn.size(); i = next++) {
      search(FactorSearch(runner, drawn[i].d, *drawn[i].trials), *drawn[i].l, drawn[i].answer,
             drawn[i].known);
    }
  };
  std::vector<std::thread> pool;
  for (std::size_t t = 1; t < threads; ++t) pool.emplace_back(work);
  work();
  for (std::thread& t : pool) t.join();
  for (const auto& [d, l] : tried) out.tried.push_back(l);
  if (!hi) {
    out.note = "NO WALL UP TO " + std::to_string(kLongestWallRatio) +
               " TIMES THE GIVEN LENGTH (OR THE MOST INCREMENTS) REACHES THE TARGET";
    out.runs = runner.runs() - before;
    return out;
  }
  out.found = true;
  out.tip_increments = *hi;
  out.length = (first.NINC + *hi) * first.HINC;
  out.F = tried[*hi].F;
  if (lo) out.F_shorter = tried[*lo].F;
  if (lo && !tried[*lo].note.empty()) {
    // The wall one increment shorter could not be analysed at all (data of the
    // input below its tip, say): the length found is the shortest the input
    // allows, not the one the target asks for.
    out.note =
        "ONE INCREMENT SHORTER THE PROBLEM ENDS WITHOUT RESULTS: THE LENGTH FOUND IS THE "
        "SHORTEST THE INPUT ALLOWS, NOT THE ONE THE TARGET REQUIRES";
  }

  // The wall at that length with its soil as given.
  engine::ProblemAdjustment a;
  a.tip_increments = *hi;
  const engine::MemoryRunResult r = runner.run(a, nullptr);
  for (const engine::ProblemRecord& p : r.outcome.record.problems) {
    StageAtLength s;
    s.problem = p.number;
    s.solved = has_solution(p) && !p.stations.empty();
    if (s.solved) {
      const auto m = engine::largest(p.stations, &common::StationResult::M);
      const auto w = engine::largest(p.stations, &common::StationResult::w);
      if (m) {
        s.largest_moment = m->value;
        s.moment_depth = m->X;
      }
      if (w) {
        s.largest_deflection = w->value;
        s.deflection_depth = w->X;
      }
    }
    out.stages.push_back(s);
  }
  out.runs = runner.runs() - before;
  return out;
}

}  // namespace

bool has_solution(const engine::ProblemRecord& record) {
  return record.outcome == common::Outcome::Closed ||
         record.outcome == common::Outcome::LimitClosed;
}

std::optional<double> section_modulus(const common::CrossSection& c, int IUNIT, bool at_bottom) {
  // Section dimensions and properties are in inches in English units, in
  // millimetres in SI, where the moments are in kN-m.
  const double metres = 1.0e-3;
  const double cube = IUNIT == 2 ? metres * metres * metres : 1.0;
  double secx = 0.0, inertia = 0.0, depth = 0.0;
  if (c.nonlinear()) {
    secx = c.N1[1];
    inertia = c.N1[4];
    depth = c.N1[0];
  } else {
    secx = at_bottom ? c.SECX_bot : c.SECX_top;
    const auto& P = at_bottom ? c.P_bot : c.P_top;
    const auto& D = at_bottom ? c.D_bot : c.D_top;
    inertia = P[3];
    const bool pipe = c.KSHAPE == 1 || (c.KSHAPE == 5 && c.KCAT > 11) || c.KSHAPE == 0;
    depth = pipe ? D[0] : D[3];
  }
  if (secx > 0.0 && std::isfinite(secx)) return secx * cube;
  if (inertia > 0.0 && depth > 0.0 && std::isfinite(inertia / depth)) {
    return inertia / (depth / 2.0) * cube;
  }
  return std::nullopt;
}

DesignAnswers answer(const DesignRequest& request) {
  DesignAnswers out;
  Runner runner(request.input);
  {
    const engine::ProblemAdjustment unchanged;
    engine::MemoryRunRequest given = request.as_given;
    given.input = request.input;
    given.adjustment = &unchanged;
    given.facts = &out.facts;
    engine::MemoryRunResult r = runner.run_as(given);
    out.base = std::move(r.outcome);
    out.report = std::move(r.report);
    out.plot = std::move(r.plot);
    out.log = std::move(r.log);
  }
  const engine::RunRecord& base = out.base.record;
  if (out.base.end != engine::RunEnd::Finished) {
    out.notes.push_back("THE PROBLEM AS GIVEN ENDED WITHOUT RESULTS: " +
                        Runner::ended_how(out.base));
  }
  // Numbers given for cross sections or tie backs that no problem has.
  std::size_t sections = 0, ties = 0;
  for (const engine::ProblemFacts& f : out.facts) {
    sections = std::max(sections, f.wall.cross_sections.size());
    ties = std::max(ties, static_cast<std::size_t>(std::max(0, f.control.NTIE)));
  }
  for (const auto& [n, fy] : request.yield) {
    if (n < 1 || static_cast<std::size_t>(n) > sections) {
      out.notes.push_back("NO CROSS SECTION " + std::to_string(n) + ": THE INPUT HAS " +
                          std::to_string(sections));
    }
  }
  for (const auto& [n, cap] : request.anchor_capacity) {
    if (n < 1 || static_cast<std::size_t>(n) > ties) {
      out.notes.push_back("NO TIE BACK " + std::to_string(n) + ": THE INPUT HAS " +
                          std::to_string(ties));
    }
  }
  out.utilisation = utilisation_of(base, out.facts, request.yield);
  out.tie_backs = tie_back_forces(base, out.facts, request.anchor_capacity);
  if (out.base.end == engine::RunEnd::Finished) {
    if (request.factor_of_safety) out.factor_of_safety = factor_of_safety(runner, base, out.facts);
    if (request.embedment_target) {
      out.embedment = embedment(runner, out.facts, *request.embedment_target);
    }
  }
  out.runs = runner.runs();
  return out;
}

}  // namespace lumbor::design
