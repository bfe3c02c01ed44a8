/*
 * Defines the zero-filled storage for the input ring and records.
 */
#include "actors/input_record.h"

namespace tolmar {

InputRecord input_ring[INPUT_RING_SIZE][MAX_PLAYERS] = {};
int32_t input_ring_end[MAX_PLAYERS] = {};
InputRecord current_inputs[MAX_PLAYERS] = {};

}  // namespace tolmar
