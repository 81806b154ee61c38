// Tile outlines: the filled cells of a tile grid merged into closed loops.
#include "engine/physics/Physics.h"

#include <algorithm>
#include <map>

#include "engine/media/Tilemap.h"

namespace engine {

std::vector<std::vector<Vec2>> TilemapCollider2D::Outline(const std::vector<std::string>& rows) {
    int h = static_cast<int>(rows.size());
    int w = 0;
    for (auto& r : rows) w = std::max(w, static_cast<int>(r.size()));
    auto filled = [&](int col, int rowFromBottom) {
        if (col < 0 || col >= w || rowFromBottom < 0 || rowFromBottom >= h) return false;
        const std::string& r = rows[h - 1 - rowFromBottom];
        return col < static_cast<int>(r.size()) && !Tilemap::IsEmpty(r[col]);
    };
    // Directed boundary edges with the solid on their left: outer outlines run counter-clockwise.
    using P = std::pair<int, int>;
    std::multimap<P, P> next;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            if (!filled(x, y)) continue;
            if (!filled(x, y - 1)) next.insert({{x, y}, {x + 1, y}});              // bottom, left to right
            if (!filled(x + 1, y)) next.insert({{x + 1, y}, {x + 1, y + 1}});      // right, upward
            if (!filled(x, y + 1)) next.insert({{x + 1, y + 1}, {x, y + 1}});      // top, right to left
            if (!filled(x - 1, y)) next.insert({{x, y + 1}, {x, y}});              // left, downward
        }
    std::vector<std::vector<Vec2>> loops;
    while (!next.empty()) {
        auto it = next.begin();
        P start = it->first;
        std::vector<P> pts{start};
        P cur = it->second;
        P prevDir = {cur.first - start.first, cur.second - start.second};
        next.erase(it);
        while (cur != start) {
            pts.push_back(cur);
            auto range = next.equal_range(cur);
            if (range.first == range.second) break;
            // At a corner shared by two diagonal cells, turn left first to keep loops simple.
            auto pick = range.first;
            for (auto r = range.first; r != range.second; ++r) {
                P d = {r->second.first - cur.first, r->second.second - cur.second};
                int cross = prevDir.first * d.second - prevDir.second * d.first;
                if (cross > 0) pick = r;
            }
            P nxt = pick->second;
            prevDir = {nxt.first - cur.first, nxt.second - cur.second};
            next.erase(pick);
            cur = nxt;
        }
        // Merge collinear runs.
        std::vector<Vec2> loop;
        size_t n = pts.size();
        for (size_t i = 0; i < n; ++i) {
            P a = pts[(i + n - 1) % n], b = pts[i], c = pts[(i + 1) % n];
            int cross = (b.first - a.first) * (c.second - b.second) - (b.second - a.second) * (c.first - b.first);
            if (cross != 0) loop.push_back({static_cast<float>(b.first), static_cast<float>(b.second)});
        }
        if (loop.size() >= 3) loops.push_back(std::move(loop));
    }
    return loops;
}

std::vector<std::pair<Vec2, Vec2>> TilemapCollider2D::StripRuns(const std::vector<std::string>& rows, int side) {
    int h = static_cast<int>(rows.size());
    int w = 0;
    for (auto& r : rows) w = std::max(w, static_cast<int>(r.size()));
    auto filled = [&](int col, int row) {  // row 0 at the top
        if (col < 0 || row < 0 || row >= h) return false;
        const std::string& r = rows[row];
        return col < static_cast<int>(r.size()) && !Tilemap::IsEmpty(r[col]);
    };
    std::vector<std::pair<Vec2, Vec2>> runs;
    for (int row = 0; row < h; ++row) {
        // The face's height in cells from the bottom: the top of this row, or its bottom.
        float y = static_cast<float>(side > 0 ? h - row : h - 1 - row);
        int start = -1;
        for (int col = 0; col <= w; ++col) {
            bool open = col < w && filled(col, row) && !filled(col, row - side);
            if (open && start < 0) start = col;
            if (!open && start >= 0) {
                runs.push_back({{static_cast<float>(start), y}, {static_cast<float>(col), y}});
                start = -1;
            }
        }
    }
    return runs;
}

}  // namespace engine
