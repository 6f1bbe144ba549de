#pragma once

#include "UI/CView.h"
