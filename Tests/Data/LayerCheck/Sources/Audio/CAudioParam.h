#pragma once

#include "Audio/COrvikContext.h"
