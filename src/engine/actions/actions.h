// Every action in one include, for scene code.
#pragma once

#include "engine/actions/action.h"
#include "engine/actions/easing.h"
#include "engine/actions/instant_actions.h"
#include "engine/actions/interval_actions.h"
#include "engine/actions/sequence.h"
