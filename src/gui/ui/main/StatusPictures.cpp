#include "StatusPictures.h"
