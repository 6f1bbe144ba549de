#include "UI/CView.h"
#include "UI/CWindowSharedData.h"
