#include "gravulo/export.h"
