#pragma once

#include "Audio/CAudioProcess.h"
