#include "screens/CostPrice.h"
