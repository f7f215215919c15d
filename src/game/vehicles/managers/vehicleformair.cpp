// vehicleformair: what a mission's flight hands a flying vehicle form.
#include "game/vehicles/actors/aircraft.h"
#include "game/vehicles/actors/ddvehicle.h"
#include "game/vehicles/managers/vehicleform.h"

namespace {

// Passes a mission's two values and its event value on to the aircraft behind a vehicle form; the
// setters go through AircraftOf and do nothing when the form has no air vehicle.
Aircraft* AircraftOf(const VehicleForm* f) { return f && f->vehicle && f->vehicle->air ? &f->vehicle->air->aircraft : nullptr; }

}  // namespace

void VehicleForm::SetAircraftValueA(f32 value) {
    if (Aircraft* a = AircraftOf(this)) a->missionValueA = value;
}

void VehicleForm::SetAircraftValueB(f32 value) {
    if (Aircraft* a = AircraftOf(this)) a->missionValueB = value;
}

void VehicleForm::SetAircraftEventValue(f32 value) {
    if (Aircraft* a = AircraftOf(this)) {
        a->missionEventWord = 0;
        a->missionEventValue = value;
    }
}
