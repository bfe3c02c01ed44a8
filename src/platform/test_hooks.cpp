#include "platform/test_hooks.h"

namespace tolmar {

// Seam: does nothing until the automation module exists.
void run_test_hooks() {}

}  // namespace tolmar
