#pragma once
// Shared by the left and right steering buttons: while the finger that pressed one of them is
// dragged, the button under it is pressed and the other released, so sliding from one to the other
// switches the steering without lifting the finger.

namespace engine {
class GameObject;
}

namespace game {

// self: the dragged button's object; other: its twin. overOther/overThis: where the finger was.
void followSlidingFinger(engine::GameObject* self, engine::GameObject* other, bool& overOther,
                         bool& overThis);

}  // namespace game
