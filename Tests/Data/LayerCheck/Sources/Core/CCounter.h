#pragma once

#include "Platform/CClock.h"
