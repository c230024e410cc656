// The session record: the chosen level and vehicle and the outcome of the level being played,
// carried across scene loads for the whole process (memory only).
#pragma once

#include <optional>
#include <string>

class GameManager {
public:
    static GameManager& Instance();

    int CurrentLevel = 1;                    // 1-based level the gameplay scene plays
    int vehicleSelected = 0;                 // 0-based vehicle index
    std::optional<std::string> GameStatus;   // "Loose" once the level is lost, else no value
    int SessionStatus = 0;

    bool isLost() const { return GameStatus == "Loose"; }
};
