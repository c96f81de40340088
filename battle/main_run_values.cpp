/*
 * Answers the full life from the context's GameManager on each call.
 */
#include "battle/main_run_values.h"

int32_t MainRunValues::fullLife() const { return context().manager().getMaxLife(); }
