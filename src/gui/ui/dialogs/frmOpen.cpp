#include "frmOpen.h"
