// Read first by every batch of a test program (see prefix.h).
#pragma once

#include "cmake/prefix.h"

#include <gtest/gtest.h>
