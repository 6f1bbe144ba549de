#pragma once

#include "Core/CCounter.h"
#include "Kernels/KernelDispatch.h"
