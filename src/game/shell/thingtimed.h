#pragma once
// The thing whose call the registry's time bar brackets now (null outside
// such a call), for a time bar that splits its marks by thing (the crowded
// level's timing). Apart from thing.h so that the few who read it are all
// that see it.
class thing;
extern thing* g_thingTimed;
