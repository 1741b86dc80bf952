-- The write-back of the industry categories that the host supplies to the
-- catalogue (see ../../sql/industry.sql).
--
-- Run as a module of the catalogue's script: local pqdb = ...

local pqdb = ...

-- Stores the industries and the members of industry categories.
--   industryText: [["0", industry id, name, "1"], ...] (the two outer
--     fields are the parent id and the level that the catalogue sends);
--   memberText:   [[market, code, category id text], ...].
-- Each industry listed replaces the stored row of its id; each category
-- listed in memberText gets exactly the members listed for it. Industries
-- and categories that are not listed keep what they have. All in one
-- transaction: a malformed text changes nothing. Returns true.
function updateIndustryCategory(industryText, memberText, param)
    local utf8Texts = pqdb.jsonTextsAreUtf8(industryText) and pqdb.jsonTextsAreUtf8(memberText)
    local industries = pqdb.decodeRows(industryText, "industry list", 4)
    local members = pqdb.decodeRows(memberText, "industry member list", 3)
    local byCategory, order = {}, {}
    -- The id of each category id text met so far (a list names few).
    local idOfText = {}
    for i = 1, #members do
        local idText = members[i][3]
        local id = idOfText[idText]
        if id == nil then
            id = pqdb.toInteger(idText)
            idOfText[idText] = id
        end
        if id == nil then
            error("industry member list, element " .. i .. " has no integer category id", 0)
        end
        if not byCategory[id] then
            byCategory[id] = {}
            order[#order + 1] = id
        end
        local list = byCategory[id]
        list[#list + 1] = members[i]
    end

    local db = pqdb.open(param)
    pqdb.transaction(db, function()
        for i = 1, #industries do
            local row = industries[i]
            pqdb.exec(db, "DELETE FROM pq_industry_category WHERE industry_id = ?", row[2])
            pqdb.insert(db, "pq_industry_category", { "industry_id", "name", "parent_id", "industry_level" }, row[2],
                row[3], row[1], row[4])
        end
        for i = 1, #order do
            local id = order[i]
            pqdb.exec(db, "DELETE FROM pq_industry_category_item WHERE category_id = ?", id)
            -- seen[market][code]: true once the member was written.
            local seen = {}
            -- The members are written in batches (the transaction is given
            -- up on any error), flushed before the next category's delete.
            local insert = pqdb.inserter(db, "pq_industry_category_item", { "category_id", "market", "code" },
                utf8Texts, true)
            local run = insert.run
            local ok, err = pcall(function()
                local list = byCategory[id]
                for j = 1, #list do
                    local member = list[j]
                    local market, code = member[1], member[2]
                    local codes = seen[market]
                    if not codes then
                        codes = {}
                        seen[market] = codes
                    end
                    if not codes[code] then
                        codes[code] = true
                        run(id, market, code)
                    end
                end
                insert.flush()
            end)
            insert.close()
            if not ok then error(err, 0) end
        end
    end)
    return true
end
