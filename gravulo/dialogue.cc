#include "gravulo/dialogue.h"
