#pragma once

#include "Core/CCounter.h"
