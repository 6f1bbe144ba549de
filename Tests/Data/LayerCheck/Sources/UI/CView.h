#pragma once

#include "Audio/CAudioInterfaceClient.h"
#include "Core/CCounter.h"
