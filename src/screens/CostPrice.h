#pragma once
// Prices of the buy buttons, read from the cost table by the number of units bought.
