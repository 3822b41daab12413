#include "frmEditText.h"
