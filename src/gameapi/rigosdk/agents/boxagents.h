#pragma once
// The agents of two box bodies and of a box body and a sphere body.
#include "gameapi/rigosdk/agents/agent.h"

class BoxBoxAgent final : public Agent {
public:
    BoxBoxAgent(Geom* a, Geom* b) : Agent(a, b) {}
    void Collide(ContactPoint** list) override;
    // A linear cast of the two boxes shrunk by a skin.
    bool TimeOfImpact(const VuVec& motionA, const VuVec& motionB, f32* fraction) override;
};

// Always holds the box as geom A and the sphere as geom B.
class BoxSphereAgent final : public Agent {
public:
    BoxSphereAgent(Geom* sphere, Geom* box) : Agent(sphere, box) {}
    void Collide(ContactPoint** list) override;
};

Agent* CreateBoxBoxAgent(Geom* a, Geom* b);
Agent* CreateBoxSphereAgent(Geom* box, Geom* sphere);
Agent* CreateSphereBoxAgent(Geom* sphere, Geom* box);
bool BoxBoxSeparatingAxis(const Agent* agent, VuVec* normal);
