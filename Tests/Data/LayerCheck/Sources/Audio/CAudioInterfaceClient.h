#pragma once

#include "Audio/CAudioParam.h"
