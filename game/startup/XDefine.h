#pragma once
// Where the game's name tables would live. Event, command and view names are written as
// literals at their point of use, so the three tables hold nothing.

class XDefine {
public:
    XDefine() = delete;

    class Event {
    public:
        Event() = default;
    };
    class Commonad {
    public:
        Commonad() = default;
    };
    class UIPath {
    public:
        UIPath() = default;
    };
};
