#pragma once
// Every component of the non-player characters: the controller and its parts, the states, the
// alignment mover and the greeting trigger (for the list that registers the game's types).
#include "creatures/AIController.h"
#include "creatures/AIMultiplayer.h"
#include "creatures/Alert.h"
#include "creatures/Give.h"
#include "creatures/Idle.h"
#include "creatures/NavMeshController.h"
#include "creatures/NpcMeeting.h"
#include "creatures/ObstacleController.h"
#include "creatures/Patrol.h"
#include "creatures/Scare.h"
#include "creatures/SetPositionNpc.h"
#include "creatures/Talk.h"
#include "creatures/Vision.h"
#include "creatures/Wait.h"
#include "creatures/WayPoints.h"
#include "creatures/WaypointIds.h"
