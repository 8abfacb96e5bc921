#include <gtest/gtest.h>

#include "screens/CostPrice.h"
