#include "engine/rx/reactive_collection.h"
#include "engine/rx/reactive_property.h"
#include "engine/rx/subject.h"
