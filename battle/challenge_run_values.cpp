#include "battle/challenge_run_values.h"

// The challenge has no max-life table of its own: full is the start life.
int32_t ChallengeRunValues::fullLife() const { return run().life; }
