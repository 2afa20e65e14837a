#pragma once
// The end-of-problem record KEND: whether another problem follows, and which.

namespace lumbor::engine {

enum class ProblemEnd {
  RunEnds,          // KEND 0, or equal to this problem's NSTAGE (its last stage)
  LongTermFollows,  // KEND 9: the long-term problem follows
  NextStage,        // any other value: the next construction stage follows
};

inline constexpr int kKendLastOfRun = 0;
inline constexpr int kKendLongTermFollows = 9;

// The block-count field of the plot-data block of a problem that a long-term
// problem follows.
inline constexpr int kLongTermBlockCount = 2;

constexpr ProblemEnd problem_end(int KEND, int NSTAGE) {
  if (KEND == kKendLastOfRun || KEND == NSTAGE) return ProblemEnd::RunEnds;
  if (KEND == kKendLongTermFollows) return ProblemEnd::LongTermFollows;
  return ProblemEnd::NextStage;
}

}  // namespace lumbor::engine
