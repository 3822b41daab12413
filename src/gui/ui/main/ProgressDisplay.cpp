#include "ProgressDisplay.h"
