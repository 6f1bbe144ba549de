#include "Audio/CAudioProcess.h"
